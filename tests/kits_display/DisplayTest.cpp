/*
 * Checks the display's window stacking, composed picture, PNG screenshots and partial composing on
 * a 200 by 100 screen. The fixture puts a blue floating window over a red normal one and waits
 * until both have drawn before a test body runs. Pixels are read back as 0xAARRGGBB, row by row,
 * and a view's records are read under its window's lock. The display is one object shared by the
 * tests, so what a test changes on it has to be put back.
 */
#include "RecordingView.h"

#include <Display.h>
#include <InterfaceDefs.h>

#include <gtest/gtest.h>
#include <png.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <utility>

using BPrivate::Display;

namespace {

BWindow*
coloured_window(BRect frame, window_feel feel, rgb_color color,
	RecordingView** viewOut = NULL)
{
	// The view fills the window and gets its colour before it is attached, so the first showing
	// already paints it. The window is returned without being shown; the caller decides when, and
	// so in which order, windows appear.
	BWindow* window = new BWindow(frame, "coloured", B_NO_BORDER_WINDOW_LOOK,
		feel, 0);
	RecordingView* view = new RecordingView(window->Bounds(), 0);
	view->SetViewColor(color);
	window->AddChild(view);
	if (viewOut != NULL)
		*viewOut = view;
	return window;
}


uint32
pixel_of(rgb_color color)
{
	// The alpha byte is ff whatever the colour's own alpha: make_color(0, 0, 255) gives
	// 0xff0000ff.
	return 0xff000000u | (color.red << 16) | (color.green << 8) | color.blue;
}


void
quit(BWindow* window)
{
	// Quit() needs the lock held and takes the window with it, so no Unlock() follows and the
	// pointer is dead afterwards.
	if (window->Lock())
		window->Quit();
}


// Reads an 8-bit RGB file back into 0xAARRGGBB pixels.
bool
read_png(const char* path, std::vector<uint32>& pixels, int32* width,
	int32* height)
{
	png_image image;
	memset(&image, 0, sizeof(image));
	// libpng's simplified API wants the struct cleared and its version set before the first call.
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path))
		return false;
	// The format is compared, not converted, so a file with alpha or 16-bit channels fails the
	// test. Leaving before the finishing read means freeing the image by hand.
	if (image.format != PNG_FORMAT_RGB) {
		png_image_free(&image);
		return false;
	}
	std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, NULL, bytes.data(), 0, NULL))
		return false;
	*width = image.width;
	*height = image.height;
	pixels.resize((size_t)image.width * image.height);
	for (size_t i = 0; i < pixels.size(); i++) {
		pixels[i] = 0xff000000u | (bytes[i * 3] << 16) | (bytes[i * 3 + 1] << 8)
			| bytes[i * 3 + 2];
	}
	return true;
}

}	// namespace

class DisplayTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Indexes such as 5 * 200 + 5 in the tests, for the pixel at (5, 5), rest on this width.
		Display::Default().SetScreenSize(200, 100);
		fRed = make_color(255, 0, 0);
		fBlue = make_color(0, 0, 255);
		fFloating = coloured_window(BRect(20, 20, 59, 59),
			B_FLOATING_ALL_WINDOW_FEEL, fBlue, &fFloatingView);
		fNormal = coloured_window(BRect(0, 0, 99, 99), B_NORMAL_WINDOW_FEEL,
			fRed, &fNormalView);
		// The normal window appears last and still stays below.
		fFloating->Show();
		fNormal->Show();
		// Windows draw on their own threads; composing before this wait could catch them
		// unpainted.
		Display::Default().WaitIdle();
	}

	void TearDown() override
	{
		// Tests may move, hide or resize these two windows but must not quit them, since both are
		// quit here.
		quit(fFloating);
		quit(fNormal);
	}

	rgb_color fRed;
	rgb_color fBlue;
	BWindow* fFloating;
	BWindow* fNormal;
	RecordingView* fFloatingView;
	RecordingView* fNormalView;
};

TEST_F(DisplayTest, FloatingWindowsStayOnTop)
{
	std::vector<BWindow*> order = Display::Default().WindowsBackToFront();
	ASSERT_EQ(2u, order.size());
	EXPECT_EQ(fNormal, order[0]);
	EXPECT_EQ(fFloating, order[1]);

	std::vector<uint32> screen;
	int32 width;
	int32 height;
	Display::Default().Compose(screen, &width, &height);
	ASSERT_EQ(200, width);
	ASSERT_EQ(100, height);
	// BRect edges are inclusive, so the blue window spans 20 to 59 and (59, 59) is its last pixel;
	// (60, 60) is red again. The point (150, 50) lies right of the red window, which ends at 99,
	// and shows the desktop.
	EXPECT_EQ(pixel_of(fRed), screen[5 * 200 + 5]);
	EXPECT_EQ(pixel_of(fBlue), screen[20 * 200 + 20]);
	EXPECT_EQ(pixel_of(fBlue), screen[59 * 200 + 59]);
	EXPECT_EQ(pixel_of(fRed), screen[60 * 200 + 60]);
	EXPECT_EQ(pixel_of(ui_color(B_DESKTOP_COLOR)), screen[50 * 200 + 150]);

	// The pointer goes to the window on top.
	Display::Default().Click(BPoint(30, 30));
	Display::Default().Click(BPoint(70, 30));
	Display::Default().WaitIdle();
	ASSERT_TRUE(fFloating->Lock());
	// Screen point (30, 30) less the window's corner (20, 20) gives (10, 10). The normal window
	// starts at the origin, so its point stays (70, 30).
	EXPECT_EQ(std::vector<BPoint>{BPoint(10, 10)}, fFloatingView->fDowns);
	fFloating->Unlock();
	ASSERT_TRUE(fNormal->Lock());
	EXPECT_EQ(std::vector<BPoint>{BPoint(70, 30)}, fNormalView->fDowns);
	fNormal->Unlock();

	// Hidden windows are not composed.
	fFloating->Hide();
	Display::Default().Compose(screen, &width, &height);
	EXPECT_EQ(pixel_of(fRed), screen[20 * 200 + 20]);
}


TEST_F(DisplayTest, ScreenshotRoundTrip)
{
	std::vector<uint32> composed;
	int32 width;
	int32 height;
	Display::Default().Compose(composed, &width, &height);
	// Enlarged pictures show each screen pixel as a block.
	for (int32 scale : {1, 3}) {
		SCOPED_TRACE(scale);
		char path[] = "/tmp/kits_screenshot_XXXXXX";
		int fd = mkstemp(path);
		ASSERT_GE(fd, 0);
		// mkstemp serves only to reserve a unique name; the screenshot is written by path.
		close(fd);
		Display::Default().SetPictureScale(scale);
		status_t written = Display::Default().WriteScreenshot(path);
		// Put back before the assertion, which would otherwise leave the test with the enlarged
		// scale still set for later ones.
		Display::Default().SetPictureScale(1);
		ASSERT_EQ(B_OK, written);

		std::vector<uint32> read;
		int32 readWidth = 0;
		int32 readHeight = 0;
		EXPECT_TRUE(read_png(path, read, &readWidth, &readHeight));
		unlink(path);
		ASSERT_EQ(width * scale, readWidth);
		ASSERT_EQ(height * scale, readHeight);
		int32 wrong = 0;
		for (int32 y = 0; y < readHeight; y++) {
			for (int32 x = 0; x < readWidth; x++) {
				// Integer division leads each enlarged pixel back to its source: at scale 3,
				// columns 3, 4 and 5 all compare with composed column 1. Counting the mismatches
				// gives one failure instead of one per pixel.
				wrong += read[(size_t)y * readWidth + x]
					!= composed[(size_t)(y / scale) * width + x / scale];
			}
		}
		EXPECT_EQ(wrong, 0);
	}

	EXPECT_NE(B_OK,
		Display::Default().WriteScreenshot("/nonexistent-folder/shot.png"));
}


TEST_F(DisplayTest, ComposingOnlyTheChangesKeepsUpWithTheScreen)
{
	Display& display = Display::Default();
	std::vector<uint32> kept;
	std::vector<BRect> changed;
	int32 width;
	int32 height;
	display.ComposeChanges(kept, &width, &height, &changed);
	ASSERT_EQ(1u, changed.size()) << "the first time, all of it";
	EXPECT_EQ(BRect(0, 0, 199, 99), changed[0]);

	// Created but not yet shown, so the first step still finds nothing changed.
	BWindow* third = coloured_window(BRect(150, 60, 169, 79),
		B_NORMAL_WINDOW_FEEL, make_color(0, 200, 0));
	// Each step starts from the state the one before left, so the order matters: the third window
	// has to be shown before its going can change the picture.
	const std::vector<std::pair<const char*, std::function<void()>>> steps = {
		{"nothing", [] {}},
		{"a window draws",
			[&] {
				ASSERT_TRUE(fNormal->Lock());
				fNormalView->SetHighColor(make_color(1, 2, 3));
				fNormalView->FillRect(BRect(70, 5, 80, 9));
				fNormalView->Flush();
				fNormal->Unlock();
			}},
		{"a window moves", [&] { fFloating->MoveTo(120, 40); }},
		{"a window shows", [&] { third->Show(); }},
		{"a window hides", [&] { fFloating->Hide(); }},
		{"a window shrinks", [&] { fNormal->ResizeTo(49, 49); }},
		{"a window goes", [&] { quit(third); }},
	};
	for (const auto& step : steps) {
		step.second();
		display.WaitIdle();
		display.ComposeChanges(kept, &width, &height, &changed);
		std::vector<uint32> whole;
		display.Compose(whole, &width, &height);
		// The picture in kept is carried from step to step and only patched, so an area missing
		// from the changes would leave old pixels that differ from the full composition.
		EXPECT_TRUE(kept == whole) << step.first;
		if (strcmp(step.first, "nothing") == 0)
			EXPECT_TRUE(changed.empty());
		else
			EXPECT_FALSE(changed.empty()) << step.first;
	}
}
