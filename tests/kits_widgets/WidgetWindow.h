/*
 * Provides a test fixture that opens a logging window on a 640 by 480 virtual display with a
 * virtual clock and feeds it mouse and key input. A test adds its views to fWindow, calls Show and
 * then drives them. The input helpers wait until the display is idle, so the next check sees the
 * effect, and messages are read back from fLog.
 */
#ifndef WIDGET_WINDOW_H
#define WIDGET_WINDOW_H

#include <View.h>
#include <Window.h>

#include <Clock.h>
#include <Display.h>
#include <KeyStroke.h>

#include <gtest/gtest.h>

#include "MenuTestSupport.h"

#include <AppDefs.h>

#include <string>
#include <vector>

// A shown window on the virtual screen that logs the tests' messages; the
// helpers press, drag and type as a user would.
class WidgetTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		BPrivate::Display::Default().SetScreenSize(640, 480);
		BPrivate::Clock::Default().SetMode(BPrivate::Clock::kVirtual);
		fWindow = new LoggingWindow(BRect(50, 50, 349, 249), &fLog);
	}

	void TearDown() override
	{
		// Quit must be called with the window locked and destroys it, so no Unlock follows.
		if (fWindow->Lock())
			fWindow->Quit();
		BPrivate::Display::Default().WaitIdle();
	}

	void Show()
	{
		fWindow->Show();
		Idle();
	}

	void Idle() { BPrivate::Display::Default().WaitIdle(); }

	BPoint Screen(BView* view, BPoint where)
	{
		EXPECT_TRUE(fWindow->Lock());
		BPoint point = view->ConvertToScreen(where);
		fWindow->Unlock();
		return point;
	}

	void Click(BView* view, BPoint where)
	{
		BPrivate::Display::Default().Click(Screen(view, where));
		Idle();
	}

	// Pressed at from, moved through the points, released at the last.
	void Drag(BView* view, BPoint from, const std::vector<BPoint>& through)
	{
		BPrivate::Display& display = BPrivate::Display::Default();
		display.MovePointer(Screen(view, from));
		display.PressButtons(B_PRIMARY_MOUSE_BUTTON);
		// Nothing waits between the moves; Idle comes only after the release.
		for (BPoint point : through)
			display.MovePointer(Screen(view, point));
		display.ReleaseButtons(B_PRIMARY_MOUSE_BUTTON);
		Idle();
	}

	void Type(const char* name)
	{
		BPrivate::KeyStroke stroke;
		// A name that does not parse ends this helper alone, with the failure recorded.
		ASSERT_TRUE(BPrivate::KeyStroke::Parse(name, &stroke)) << name;
		BPrivate::Display::Default().TypeKey(stroke);
		Idle();
	}

	// The window's pixel at a point of the view, 0xAARRGGBB.
	uint32 Pixel(BView* view, BPoint where)
	{
		Idle();
		EXPECT_TRUE(fWindow->Lock());
		// The bits start at the window's corner: with the window at 50, 50, the screen point 80,
		// 62 is column 30 of row 12.
		BPoint at = view->ConvertToScreen(where) - fWindow->Frame().LeftTop();
		uint32 pixel
			= fWindow->_Bits()[(int32)at.y * fWindow->_BitsWidth() + (int32)at.x];
		fWindow->Unlock();
		return pixel;
	}

	std::vector<BMessage> Messages(uint32 what)
	{
		std::vector<BMessage> found;
		for (const BMessage& message : fLog.Messages()) {
			if (message.what == what)
				found.push_back(message);
		}
		return found;
	}

	static uint32 Argb(rgb_color color)
	{
		// The colour's own alpha is ignored: 200, 0, 0 gives 0xffc80000.
		return 0xff000000u | (uint32)color.red << 16 | (uint32)color.green << 8
			| color.blue;
	}

	MessageLog fLog;
	LoggingWindow* fWindow;
};

#endif
