// A live instance through the callback table: its window, the box every
// audio buffer draws, the tip's pixels, and what destruction leaves.

#include <gtest/gtest.h>

#include <Display.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>

#include <memory>

#include "DefaultPalette.h"
#include "FlitscopePlugin.h"
#include "Instance.h"


namespace {

// Opaque colours in the 0xAARRGGBB layout that PixelAt returns; kYellow is (240, 240, 100).
const uint32 kYellow = 0xfff0f064;
const uint32 kBlack = 0xff000000;
const uint32 kRed = 0xffff0000;
const uint32 kGreen = 0xff00ff00;
const uint32 kBlue = 0xff0000ff;


// Tests make their Instance as a local, so it is destroyed, and stores its settings, while fFolder
// and its controller still exist.
class FlitscopeInstanceTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		UseVirtualClock();
		BPrivate::Display::Default().MovePointer(BPoint(200, 200));
	}

	void UsePalette(const char* name, const char* content)
	{
		// The file gets ".txt" but the preference holds the bare name. Call this before making an
		// Instance, which reads its settings while it is constructed.
		fFolder.AddFile(std::string(name) + ".txt", content);
		BMessage settings;
		settings.AddString("FLS:Palette", name);
		fFolder.Controller().SetPreference("Flitscope", settings);
	}

	// Pixels of the tip right of the box that differ from the background.
	int TextPixels(Instance& instance, uint32 background, int32 right)
	{
		int count = 0;
		// Rows 1 to 14 leave out the outline in rows 0 and 15; columns start past the box, which
		// ends at 33, and right itself is excluded because the outline stands there.
		for (int32 y = 1; y < 15; y++) {
			for (int32 x = 37; x < right; x++) {
				if (instance.PixelAt(x, y) != background)
					count++;
			}
		}
		return count;
	}

	AddOnFolder fFolder;
};

}	// namespace


TEST_F(FlitscopeInstanceTest, WindowAndCallbackTable)
{
	// The display is shared between tests, so windows are counted relative to this.
	const int32 windowsBefore = BPrivate::Display::Default().CountWindows();
	Instance instance(fFolder);
	const filter_plugin_ops* ops = instance.Ops();
	ASSERT_NE(ops, nullptr);
	EXPECT_EQ(ops->ops_magic, 0x76697375u);
	EXPECT_EQ(ops->ops_version, 3u);
	EXPECT_NE(ops->FileChange, nullptr);
	EXPECT_NE(ops->Filter, nullptr);
	EXPECT_NE(ops->Configure, nullptr);
	EXPECT_EQ(ops->SetConfig, nullptr);
	EXPECT_EQ(ops->GetConfig, nullptr);
	EXPECT_EQ(ops->FilterFloat, nullptr);

	EXPECT_EQ(BPrivate::Display::Default().CountWindows(), windowsBefore + 1);
	FlitscopePlugin* view = instance.View();
	ASSERT_TRUE(view->LockLooper());
	BWindow* window = view->Window();
	ASSERT_NE(window, nullptr);
	EXPECT_STREQ(window->Title(), "Flitscope :-)");
	EXPECT_EQ(window->Look(), B_NO_BORDER_WINDOW_LOOK);
	EXPECT_EQ(window->Feel(), B_FLOATING_ALL_WINDOW_FEEL);
	EXPECT_EQ(window->Flags(), 0x6060u);
	EXPECT_EQ(window->Workspaces(), 0xffffffffu);
	EXPECT_EQ(window->PulseRate(), 100000);
	// Both edges are inclusive: 34 by 16 pixels, while the view inside is 334 wide.
	EXPECT_EQ(window->Frame(), BRect(10, 10, 43, 25));
	EXPECT_EQ(window->CountChildren(), 1);
	EXPECT_EQ(window->ChildAt(0), view);
	EXPECT_FALSE(window->IsHidden());
	view->UnlockLooper();
}


TEST_F(FlitscopeInstanceTest, FilterDrawsTheBoxInThePalette)
{
	UsePalette("Primaries", kThreeColors);
	fFolder.Controller().SetAllMagnitudes(65535);
	Instance instance(fFolder);
	// The first update fills the window with the view colour; let it pass.
	instance.Sync();

	EXPECT_EQ(instance.Filter(), 0);
	EXPECT_EQ(fFolder.Controller().SpectrumRequests(), 1);
	EXPECT_EQ(fFolder.Controller().LastSpectrumMode(), 3);
	EXPECT_EQ(instance.PixelAt(0, 0), kRed);
	EXPECT_EQ(instance.PixelAt(33, 15), kRed);
	// Bar 0 is full; bar 5 sums a single bin and stops at level 9.
	EXPECT_EQ(instance.PixelAt(1, 1), kBlue);
	// Bar 5 stands in column 6, and row 14 is the lowest: level 9 fills rows 6 to 14, leaving row
	// 5 as background.
	EXPECT_EQ(instance.PixelAt(6, 5), kGreen);
	EXPECT_EQ(instance.PixelAt(6, 6), kBlue);

	fFolder.Controller().SetAllMagnitudes(0);
	EXPECT_EQ(instance.Filter(), 0);
	// With no magnitude even the lowest row is background, so the full bar of the first pass was
	// cleared.
	EXPECT_EQ(instance.PixelAt(1, 14), kGreen);
	EXPECT_EQ(fFolder.Controller().SpectrumRequests(), 2);
}


TEST_F(FlitscopeInstanceTest, DestroyStoresTheSettingsAndClosesTheWindow)
{
	const int32 windowsBefore = BPrivate::Display::Default().CountWindows();
	UsePalette("Primaries", kThreeColors);
	Instance instance(fFolder);

	BMessage off('SetT');
	off.AddInt32("be:value", 0);
	ASSERT_EQ(BMessenger(instance.View()).SendMessage(&off), B_OK);
	// The message is handled in the window's thread; without this wait Destroy could store the
	// settings before it is handled.
	instance.Sync();
	instance.Destroy();

	EXPECT_EQ(BPrivate::Display::Default().CountWindows(), windowsBefore);
	EXPECT_EQ(fFolder.Controller().StoreCount(), 1);
	BMessage stored;
	ASSERT_TRUE(fFolder.Controller().GetPreference("Flitscope", &stored));
	const char* palette = NULL;
	// Starts as true so that the check below shows the stored false was really read.
	bool toolTip = true;
	EXPECT_EQ(stored.FindString("FLS:Palette", &palette), B_OK);
	EXPECT_STREQ(palette, "Primaries");
	EXPECT_EQ(stored.FindBool("FLS:ToolTip", &toolTip), B_OK);
	EXPECT_FALSE(toolTip);
}


TEST_F(FlitscopeInstanceTest, TipIsOutlinedInTheFrameColourOnTheBackground)
{
	struct Case {
		const char* palette;
		const char* content;
		uint32 outline;
		uint32 background;
	} cases[] = {
		{"Default", NULL, kBlack, kYellow},
		{"Primaries", kThreeColors, kRed, kGreen},
		{"Grey", kTwoEqualColors, kBlack, kYellow},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.palette);
		// The folder keeps its preference between passes, so the case that stores none has to come
		// first.
		if (c.content != NULL)
			UsePalette(c.palette, c.content);
		Instance instance(fFolder);

		// The empty title opens to 44 pixels and shows no text.
		instance.FileChange("");
		OnePulse();
		BPrivate::Display::Default().WaitIdle();
		// A width of 43 means columns 0 to 43, so column 43 is the right outline and row 15 the
		// bottom one.
		ASSERT_EQ(instance.WindowFrame().Width(), 43);
		EXPECT_EQ(instance.PixelAt(43, 0), c.outline);
		EXPECT_EQ(instance.PixelAt(43, 8), c.outline);
		EXPECT_EQ(instance.PixelAt(40, 15), c.outline);
		EXPECT_EQ(instance.PixelAt(40, 8), c.background);
		EXPECT_EQ(TextPixels(instance, c.background, 43), 0);
	}
}


TEST_F(FlitscopeInstanceTest, TipShowsTheTitle)
{
	Instance instance(fFolder);
	instance.FileChange("Hello World");
	// Stops at phase 13, where the title is expected; the limit of 20 pulses makes a tip that
	// never gets there fail instead of looping for ever.
	for (int i = 0; i < 20 && instance.Phase() != 13; i++)
		OnePulse();
	ASSERT_EQ(instance.Phase(), 13);
	BPrivate::Display::Default().WaitIdle();
	const int32 right = (int32)instance.WindowFrame().Width();
	EXPECT_GT(TextPixels(instance, kYellow, right), 20);
}


TEST_F(FlitscopeInstanceTest, ClosedWindowDrawsNothingOverTheBox)
{
	// A full redraw of the closed window leaves only the view colour: the
	// box comes back with the next audio buffer, not from Draw.
	Instance instance(fFolder);
	FlitscopePlugin* view = instance.View();
	ASSERT_TRUE(view->LockLooper());
	view->Invalidate();
	// Unlocked before waiting, since the window needs the lock to redraw.
	view->UnlockLooper();
	BPrivate::Display::Default().WaitIdle();
	// The built-in palette's frame is black and its view colour yellow, so the two colours tell
	// whether the box was drawn.
	EXPECT_EQ(instance.PixelAt(0, 0), kYellow);
	EXPECT_EQ(instance.PixelAt(33, 15), kYellow);

	EXPECT_EQ(instance.Filter(), 0);
	EXPECT_EQ(instance.PixelAt(0, 0), kBlack);
}
