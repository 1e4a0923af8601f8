// Ten thousand palettes: the menu is built, opens within the screen, and
// its last palette is reached with the wheel and chosen.
#include <Menu.h>
#include <MenuItem.h>
#include <Window.h>

#include <Display.h>

#include <string>

#include "TraywaveFixture.h"


TEST_F(TraywaveTest, TenThousandPalettesScrollToTheLast)
{
	const int32 kPalettes = 10000;
	MakePaletteFolder();
	for (int32 i = 0; i < kPalettes; i++)
		WritePalette(("P" + std::to_string(i) + ".txt").c_str(),
			"#102030\n#405060\n");
	OpenMainWindow();
	Instantiate();
	BMenu* palettes = Palettes();
	int32 last = palettes->CountItems() - 1;
	// The fixed items take indices 0 to 3, so the last of the 10000 files sits at 3 + 10000 =
	// 10003.
	ASSERT_EQ(last, 3 + kPalettes);

	OpenPalettes();
	ASSERT_TRUE(palettes->LockLooper());
	BRect frame = palettes->Window()->Frame();
	palettes->UnlockLooper();
	BRect screen = BPrivate::Display::Default().ScreenFrame();
	EXPECT_LE(frame.bottom, screen.bottom);

	BPrivate::Display& display = BPrivate::Display::Default();
	// The pointer must rest inside the open menu before the wheel turns, or the turn would not
	// reach it.
	display.MovePointer(
		BPoint(frame.left + 10, (frame.top + frame.bottom) / 2));
	display.TurnWheel(0, kPalettes);
	display.WaitIdle();
	ASSERT_TRUE(palettes->LockLooper());
	BRect lastFrame = palettes->ConvertToScreen(
		palettes->ItemAt(last)->Frame());
	std::string label = palettes->ItemAt(last)->Label();
	palettes->UnlockLooper();
	// ChoosePalette clicks the centre of the item's frame, so the item has to be scrolled into the
	// menu's window first.
	EXPECT_LE(lastFrame.bottom, frame.bottom);
	EXPECT_GE(lastFrame.top, frame.top);

	ChoosePalette(last);
	EXPECT_EQ(MarkedLabel(), label);
	Destroy();
}
