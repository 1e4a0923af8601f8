#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include <string.h>

#include <filesystem>

#include "TraywaveFixture.h"


namespace {

const rgb_color kDefault[8] = {{0, 0, 0, 255}, {0, 0, 0, 255}, {255, 0, 0, 255},
	{0, 0, 0, 255}, {0, 185, 0, 255}, {0, 225, 0, 255}, {0, 245, 0, 255},
	{0, 255, 0, 255}};
const rgb_color kSunset[3] = {{16, 32, 48, 255}, {64, 80, 96, 255},
	{112, 128, 144, 255}};
const rgb_color kDusk[4] = {{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255},
	{10, 11, 12, 255}};
const rgb_color kDefaultFile[2] = {{200, 201, 202, 255}, {203, 204, 205, 255}};

}	// namespace


class MenuBarTest : public TraywaveTest {
protected:
	void SetUp() override
	{
		TraywaveTest::SetUp();
		WritePalette("Sunset.txt", "#102030\n#405060\n#708090\n");
		WritePalette("Dusk", "#010203\n#040506\n#070809\n#0a0b0c\n");
		WritePalette("Default.txt", "#c8c9ca\n#cbcccd\n");
		OpenMainWindow();
		fController.SetAllMagnitudes(65535);
	}

	int32 IndexOf(const char* label, int32 from = 0)
	{
		for (int32 i = from; i < Palettes()->CountItems(); i++) {
			const char* itemLabel = Palettes()->ItemAt(i)->Label();
			if (itemLabel != NULL && strcmp(itemLabel, label) == 0)
				return i;
		}
		ADD_FAILURE() << "no item " << label;
		return 0;
	}

	void Store(const char* name)
	{
		BMessage settings;
		settings.AddString("TWAV:Palette", name);
		fController.SetPreference("Traywave", settings);
	}

	std::string Saved()
	{
		BMessage saved;
		const char* name = "<nothing saved>";
		fController.GetPreference("Traywave", &saved);
		saved.FindString("TWAV:Palette", &name);
		return name;
	}
};


TEST_F(MenuBarTest, DrawsTheBoxAtTheContentLocationOnlyWhenRendering)
{
	Store("Sunset");
	Instantiate();

	fWindow->Lock();
	ASSERT_EQ(Item()->Menu(), fBar);
	EXPECT_EQ(fBar->IndexOf(Item()), fBar->CountItems() - 1);
	BRect frame = Item()->Frame();
	fWindow->Unlock();

	// The bar's own painting leaves the item blank: no label, no box.
	rgb_color blank = BarPixel(frame.LeftTop());
	for (float y = frame.top; y <= frame.bottom; y++) {
		for (float x = frame.left; x <= frame.right; x++)
			ASSERT_EQ(BarPixel(BPoint(x, y)), blank) << x << "," << y;
	}

	EXPECT_EQ(Filter(), B_OK);
	EXPECT_EQ(fController.SpectrumRequests(), 1);
	EXPECT_EQ(fController.LastSpectrumBuffer(), fBuffer);
	EXPECT_EQ(fController.LastSpectrumMode(), 3);
	ExpectBox(kSunset, 3);

	// The box is exactly the reserved 34x16: the item ends where it does.
	BPoint origin = BoxOrigin();
	EXPECT_TRUE(frame.Contains(origin));
	EXPECT_TRUE(frame.Contains(origin + BPoint(33, 15)));
	EXPECT_NE(BarPixel(origin + BPoint(34, 0)), kSunset[0]);
	EXPECT_NE(BarPixel(origin + BPoint(0, 16)), kSunset[0]);
}


TEST_F(MenuBarTest, AdoptsTheMarkOnlyAfterTheMenusClose)
{
	Instantiate();
	EXPECT_EQ(Filter(), B_OK);
	ExpectBox(kDefault, 8);

	// A mark that the menus did not close over is not read yet.
	fWindow->Lock();
	Palettes()->ItemAt(IndexOf("Dusk"))->SetMarked(true);
	fWindow->Unlock();
	EXPECT_EQ(Filter(), B_OK);
	ExpectBox(kDefault, 8);

	OpenPalettes();
	ClickAway();
	EXPECT_EQ(Filter(), B_OK);
	ExpectBox(kDusk, 4);

	// A real choice: the menu moves the mark and un-highlights the item.
	OpenPalettes();
	ChoosePalette(IndexOf("Sunset"));
	EXPECT_EQ(MarkedLabel(), "Sunset");
	EXPECT_EQ(Filter(), B_OK);
	ExpectBox(kSunset, 3);

	// Opening and closing without a choice changes nothing.
	OpenPalettes();
	ClickAway();
	EXPECT_EQ(Filter(), B_OK);
	ExpectBox(kSunset, 3);

	Destroy();
	EXPECT_EQ(Saved(), "Sunset");
}


TEST_F(MenuBarTest, DefaultFileDrawsItsColoursButIsSavedAsDefault)
{
	Instantiate();
	int32 fileItem = IndexOf("Default", IndexOf("Default") + 1);
	OpenPalettes();
	ChoosePalette(fileItem);
	EXPECT_EQ(Filter(), B_OK);
	ExpectBox(kDefaultFile, 2);
	Destroy();
	EXPECT_EQ(Saved(), "Default");

	// The next instance finds the built-in item first.
	Instantiate();
	EXPECT_EQ(Palettes()->IndexOf(Palettes()->FindMarked()), 3);
	EXPECT_EQ(Filter(), B_OK);
	ExpectBox(kDefault, 8);
}


TEST_F(MenuBarTest, QuitPluginDrawsOnceMoreThenStopsForGood)
{
	Store("Dusk");
	Instantiate();
	fController.SetAllMagnitudes(0);
	EXPECT_EQ(Filter(), B_OK);
	EXPECT_EQ(ReadBox().barTop, kDusk[1]);

	OpenPalettes();
	ChoosePalette(IndexOf("Quit Plugin"));

	// The call that finds the quit mark still draws.
	fController.SetAllMagnitudes(65535);
	EXPECT_EQ(Filter(), B_OK);
	EXPECT_EQ(fController.SpectrumRequests(), 2);
	ExpectBox(kDusk, 4);

	fController.SetAllMagnitudes(0);
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(Filter(), -1);
	EXPECT_EQ(fController.SpectrumRequests(), 2);
	ExpectBox(kDusk, 4);

	// Choosing a palette after the stop changes nothing.
	OpenPalettes();
	ChoosePalette(IndexOf("Sunset"));
	EXPECT_EQ(Filter(), -1);
	EXPECT_EQ(fController.SpectrumRequests(), 2);

	Destroy();
	EXPECT_EQ(Saved(), "Dusk");

	// The next instance starts with the last palette and runs.
	Instantiate();
	EXPECT_EQ(MarkedLabel(), "Dusk");
	fController.SetAllMagnitudes(65535);
	EXPECT_EQ(Filter(), B_OK);
	ExpectBox(kDusk, 4);
}


TEST_F(MenuBarTest, WithoutPaletteFolderDrawsTheBuiltInPalette)
{
	std::filesystem::remove_all(PaletteFolder());
	Store("Sunset");
	Instantiate();
	EXPECT_EQ(Palettes()->CountItems(), 0);
	EXPECT_EQ(Filter(), B_OK);
	ExpectBox(kDefault, 8);
}
