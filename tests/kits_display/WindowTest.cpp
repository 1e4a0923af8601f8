#include "RecordingView.h"

#include <AppDefs.h>
#include <Clock.h>
#include <Display.h>

#include <gtest/gtest.h>

#include <thread>

using BPrivate::Display;

namespace {

BWindow*
make_window(BRect frame, window_feel feel = B_NORMAL_WINDOW_FEEL)
{
	return new BWindow(frame, "test", B_NO_BORDER_WINDOW_LOOK, feel, 0);
}


// Takes the records under the window's lock and clears them.
std::vector<BRect>
take_draws(BWindow* window, RecordingView* view)
{
	EXPECT_TRUE(window->Lock());
	std::vector<BRect> rects;
	rects.swap(view->fDrawRects);
	window->Unlock();
	return rects;
}

}	// namespace

TEST(WindowTest, ShowFillsWithTheViewColourAndUpdatesTheVisibleArea)
{
	BWindow* window = make_window(BRect(10, 10, 43, 25));
	// Wider than the window, as a view that a window clips most of the time.
	RecordingView* view = new RecordingView(BRect(0, 0, 333, 15),
		B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE);
	view->SetViewColor(1, 2, 3);
	window->AddChild(view);
	window->Show();
	Display::Default().WaitIdle();

	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(std::vector<BRect>{BRect(0, 0, 33, 15)}, view->fDrawRects);
	ASSERT_EQ(1u, view->fBackgrounds.size());
	EXPECT_EQ(0xff010203u, view->fBackgrounds[0]);
	EXPECT_EQ(0xff010203u, window->_Bits()[15 * 34 + 33]);
	window->Quit();
}


// A view that keeps its size draws only what came into view, whatever its
// flags; a view that the resize resized draws whole when it asks for that.
TEST(WindowTest, ResizeUpdatesExposedStripsAndResizedFlaggedViewsWhole)
{
	BWindow* window = make_window(BRect(0, 0, 59, 39));
	const uint32 full = B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE;
	// Rows 0-9: fixed and flagged, wider than the window.
	RecordingView* fixedFull = new RecordingView(BRect(0, 0, 333, 9), full);
	// Rows 10-19: fixed and plain.
	RecordingView* fixedPlain = new RecordingView(BRect(0, 10, 333, 19),
		B_WILL_DRAW);
	// Rows 20-29 and 30-39: resized with the window, flagged and plain.
	RecordingView* growingFull = new RecordingView(BRect(0, 20, 59, 29), full);
	RecordingView* growingPlain = new RecordingView(BRect(0, 30, 59, 39),
		B_WILL_DRAW);
	growingFull->SetResizingMode(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	growingPlain->SetResizingMode(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	RecordingView* views[] = {fixedFull, fixedPlain, growingFull, growingPlain};
	for (RecordingView* view : views)
		window->AddChild(view);
	window->Show();
	Display::Default().WaitIdle();
	for (RecordingView* view : views)
		take_draws(window, view);

	struct Step {
		float width;
		std::vector<BRect> fixedFull;
		std::vector<BRect> fixedPlain;
		std::vector<BRect> growingFull;
		std::vector<BRect> growingPlain;
	} steps[] = {
		// Growing: the strip 60-89, in each view's own coordinates.
		{89, {BRect(60, 0, 89, 9)}, {BRect(60, 0, 89, 9)}, {BRect(0, 0, 89, 9)},
			{BRect(60, 0, 89, 9)}},
		// Shrinking exposes nothing.
		{49, {}, {}, {BRect(0, 0, 49, 9)}, {}},
	};
	for (const Step& step : steps) {
		SCOPED_TRACE(step.width);
		ASSERT_TRUE(window->Lock());
		window->ResizeTo(step.width, 39);
		// The frame changes at once, before the window's thread has done
		// anything.
		EXPECT_EQ(BRect(0, 0, step.width, 39), window->Frame());
		EXPECT_EQ(step.width + 1, window->_BitsWidth());
		window->Unlock();
		Display::Default().WaitIdle();
		EXPECT_EQ(step.fixedFull, take_draws(window, fixedFull));
		EXPECT_EQ(step.fixedPlain, take_draws(window, fixedPlain));
		EXPECT_EQ(step.growingFull, take_draws(window, growingFull));
		EXPECT_EQ(step.growingPlain, take_draws(window, growingPlain));
	}

	ASSERT_TRUE(window->Lock());
	window->Quit();
}


TEST(WindowTest, DrawIsClippedToTheUpdateArea)
{
	BWindow* window = make_window(BRect(0, 0, 19, 9));
	RecordingView* view = new RecordingView(BRect(0, 0, 99, 9), B_WILL_DRAW);
	view->fPaint = true;
	view->SetHighColor(255, 0, 0);
	window->AddChild(view);
	window->Show();
	Display::Default().WaitIdle();

	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(0xffff0000u, window->_Bits()[9 * 20 + 19]);
	view->SetHighColor(0, 0, 255);
	window->ResizeTo(29, 9);
	window->Unlock();
	Display::Default().WaitIdle();

	ASSERT_TRUE(window->Lock());
	// The view painted all its bounds; only the new strip took the paint.
	EXPECT_EQ(0xffff0000u, window->_Bits()[5 * 30 + 19]);
	EXPECT_EQ(0xff0000ffu, window->_Bits()[5 * 30 + 20]);
	EXPECT_EQ(0xff0000ffu, window->_Bits()[9 * 30 + 29]);
	window->Quit();
}


TEST(WindowTest, QuitFromAnotherThreadReturnsAfterTheViewsAreGone)
{
	std::atomic<bool> deleted(false);
	BWindow* window = make_window(BRect(0, 0, 20, 20));
	RecordingView* view = new RecordingView(BRect(0, 0, 20, 20), B_WILL_DRAW,
		&deleted);
	window->AddChild(view);
	window->Show();
	int32 before = Display::Default().CountWindows();

	// Locked twice, as a host callback inside another would hold it.
	ASSERT_TRUE(view->LockLooper());
	ASSERT_TRUE(window->Lock());
	window->Quit();
	EXPECT_TRUE(deleted.load());
	EXPECT_EQ(before - 1, Display::Default().CountWindows());
	// The display must not wait on a window that is gone.
	Display::Default().WaitIdle();
}


TEST(WindowTest, MouseGoesToTheDeepestViewInViewCoordinates)
{
	BWindow* window = make_window(BRect(100, 100, 199, 149));
	RecordingView* outer = new RecordingView(BRect(10, 10, 89, 39), 0);
	RecordingView* inner = new RecordingView(BRect(10, 10, 29, 19), 0);
	window->AddChild(outer);
	outer->AddChild(inner);
	window->Show();
	Display& display = Display::Default();
	display.WaitIdle();

	display.Click(BPoint(125.5f, 121));
	display.Click(BPoint(150, 135));
	// Pressed inside, released outside: the release still goes to the view
	// that had the press.
	display.MovePointer(BPoint(122, 122));
	display.PressButtons(B_PRIMARY_MOUSE_BUTTON);
	display.MovePointer(BPoint(180, 145));
	display.ReleaseButtons(B_PRIMARY_MOUSE_BUTTON);
	display.WaitIdle();

	ASSERT_TRUE(window->Lock());
	EXPECT_EQ((std::vector<BPoint>{BPoint(5.5f, 1), BPoint(2, 2)}),
		inner->fDowns);
	EXPECT_EQ((std::vector<BPoint>{BPoint(5.5f, 1), BPoint(60, 25)}),
		inner->fUps);
	EXPECT_EQ(std::vector<BPoint>{BPoint(40, 25)}, outer->fDowns);
	BPoint where;
	uint32 buttons = 99;
	inner->GetMouse(&where, &buttons);
	EXPECT_EQ(BPoint(60, 25), where);
	EXPECT_EQ(0u, buttons);
	window->Quit();
}


TEST(WindowTest, MoveFromAnotherThreadChangesTheFrameAtOnce)
{
	BWindow* window = make_window(BRect(0, 0, 33, 15),
		B_FLOATING_ALL_WINDOW_FEEL);
	window->Show();
	std::thread mover([window] {
		ASSERT_TRUE(window->Lock());
		window->MoveTo(BPoint(14, 23));
		EXPECT_EQ(BRect(14, 23, 47, 38), window->Frame());
		window->ResizeTo(63, 15);
		EXPECT_EQ(63, window->Frame().Width());
		EXPECT_EQ(BRect(0, 0, 63, 15), window->Bounds());
		window->Unlock();
	});
	mover.join();
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(B_FLOATING_ALL_WINDOW_FEEL, window->Feel());
	EXPECT_EQ(B_NO_BORDER_WINDOW_LOOK, window->Look());
	window->Quit();
}
