#include "RecordingView.h"

#include <Clock.h>
#include <Display.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <thread>

using BPrivate::Clock;
using BPrivate::Display;

namespace {

class PulseWindow {
public:
	PulseWindow(bigtime_t rate)
	{
		fWindow = new BWindow(BRect(0, 0, 9, 9), "pulse",
			B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
		fView = new RecordingView(BRect(0, 0, 9, 9), B_PULSE_NEEDED);
		fWindow->AddChild(fView);
		fWindow->SetPulseRate(rate);
		fWindow->Show();
	}

	~PulseWindow()
	{
		if (fWindow->Lock())
			fWindow->Quit();
	}

	BWindow* fWindow;
	RecordingView* fView;
};

class QuittingView : public BView {
public:
	QuittingView(int32 quitAt)
		:
		BView(BRect(0, 0, 5, 5), "quitter", B_FOLLOW_NONE, B_PULSE_NEEDED),
		fQuitAt(quitAt)
	{
	}

	void Pulse() override
	{
		if (++sPulses == fQuitAt)
			Window()->Quit();
	}

	int32 fQuitAt;
	static std::atomic<int32> sPulses;
};

std::atomic<int32> QuittingView::sPulses(0);

}	// namespace

TEST(ClockTest, VirtualPulsesAreAllHandledWhenAdvanceReturns)
{
	Clock& clock = Clock::Default();
	clock.SetMode(Clock::kVirtual);
	PulseWindow fast(100000);
	PulseWindow slow(250000);
	Display::Default().WaitIdle();

	bigtime_t start = system_time();
	clock.Advance(1000000);
	EXPECT_EQ(10, fast.fView->fPulses.load());
	EXPECT_EQ(4, slow.fView->fPulses.load());
	EXPECT_EQ(start + 1000000, system_time());

	clock.Advance(50000);
	EXPECT_EQ(10, fast.fView->fPulses.load());
	clock.Advance(50000);
	EXPECT_EQ(11, fast.fView->fPulses.load());

	// A slower rate takes effect from now on.
	fast.fWindow->SetPulseRate(500000);
	clock.Advance(999999);
	EXPECT_EQ(12, fast.fView->fPulses.load());
}


TEST(ClockTest, DrawingInAPulseReachesTheScreen)
{
	Clock::Default().SetMode(Clock::kVirtual);
	Display& display = Display::Default();
	display.SetScreenSize(40, 40);
	PulseWindow window(100000);
	ASSERT_TRUE(window.fWindow->Lock());
	window.fWindow->MoveTo(5, 5);
	window.fView->SetHighColor(0, 255, 0);
	window.fView->fPaintOnPulse = true;
	window.fWindow->Unlock();
	display.WaitIdle();

	std::vector<uint32> screen;
	display.Compose(screen, NULL, NULL);
	EXPECT_EQ(0xffffffffu, screen[5 * 40 + 5]);
	Clock::Default().Advance(100000);
	display.Compose(screen, NULL, NULL);
	EXPECT_EQ(0xff00ff00u, screen[5 * 40 + 5]);
	EXPECT_EQ(0xff00ff00u, screen[14 * 40 + 14]);
}


TEST(ClockTest, AdvanceSurvivesAWindowQuittingInItsPulse)
{
	Clock& clock = Clock::Default();
	clock.SetMode(Clock::kVirtual);
	BWindow* window = new BWindow(BRect(0, 0, 9, 9), "quitter",
		B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	window->AddChild(new QuittingView(3));
	window->SetPulseRate(100000);
	int32 before = Display::Default().CountWindows();
	window->Show();
	clock.Advance(1000000);
	EXPECT_EQ(3, QuittingView::sPulses.load());
	Display::Default().WaitIdle();
	EXPECT_EQ(before - 1, Display::Default().CountWindows());
}


TEST(ClockTest, VirtualSnoozeDoesNotWait)
{
	Clock::Default().SetMode(Clock::kVirtual);
	bigtime_t before = system_time();
	EXPECT_EQ(B_OK, snooze(10000000));
	EXPECT_EQ(before, system_time());
	EXPECT_EQ(find_thread(NULL), find_thread(NULL));
	EXPECT_LT(find_thread("nobody"), 0);
}


TEST(ClockTest, RealPulsesFollowTheWallClock)
{
	Clock::Default().SetMode(Clock::kReal);
	PulseWindow window(20000);
	bigtime_t start = system_time();
	snooze(400000);
	EXPECT_GE(system_time() - start, 400000);
	int32 pulses = window.fView->fPulses.load();
	// Wide bounds: sanitizer builds run slowly, and a busy window skips.
	EXPECT_GE(pulses, 3);
	EXPECT_LE(pulses, 21);
}


namespace {

// Counts pulses by whether the given thread ran them.
class ThreadPulseView : public BView {
public:
	ThreadPulseView()
		:
		BView(BRect(0, 0, 9, 9), "threads", B_FOLLOW_NONE, B_PULSE_NEEDED)
	{
	}

	void Pulse() override
	{
		if (std::this_thread::get_id() == fUnlocker.load())
			fOnUnlocker++;
		else
			fElsewhere++;
	}

	std::atomic<std::thread::id> fUnlocker;
	std::atomic<int32> fOnUnlocker{0};
	std::atomic<int32> fElsewhere{0};
};

}	// namespace


// A thread that draws into a window often, as the host does with every
// buffer, takes the window's pulses as it unlocks it, so the clock's thread
// need not wake; once it stops, the clock pulses the window again.
TEST(ClockTest, RealPulsesRunOnAThreadThatUnlocksTheWindowOften)
{
	Clock::Default().SetMode(Clock::kReal);
	BWindow* window = new BWindow(BRect(0, 0, 9, 9), "pulse",
		B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	ThreadPulseView* view = new ThreadPulseView;
	window->AddChild(view);
	window->SetPulseRate(100000);
	window->Show();

	std::thread drawer([&] {
		view->fUnlocker = std::this_thread::get_id();
		bigtime_t end = system_time() + 800000;
		while (system_time() < end) {
			if (window->Lock())
				window->Unlock();
			snooze(10000);
		}
	});
	drawer.join();
	const int32 taken = view->fOnUnlocker.load();
	const int32 clocked = view->fElsewhere.load();
	// Wide bounds: sanitizer builds run slowly. At most one a pulse's
	// length less the 25 ms it may come early.
	EXPECT_GE(taken, 3);
	EXPECT_LE(taken + clocked, 800 / 75 + 1);
	EXPECT_GT(taken, clocked);

	snooze(500000);
	EXPECT_EQ(view->fOnUnlocker.load(), taken);
	EXPECT_GE(view->fElsewhere.load() - clocked, 2);
	if (window->Lock())
		window->Quit();
}


// The main thread serves the desktop with the backend's locks held, so
// however often it unlocks a window, the clock's thread runs the pulses.
TEST(ClockTest, RealPulsesNeverRunOnTheMainThread)
{
	Clock::Default().SetMode(Clock::kReal);
	BWindow* window = new BWindow(BRect(0, 0, 9, 9), "pulse",
		B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	ThreadPulseView* view = new ThreadPulseView;
	window->AddChild(view);
	window->SetPulseRate(100000);
	window->Show();

	view->fUnlocker = std::this_thread::get_id();
	bigtime_t end = system_time() + 500000;
	while (system_time() < end) {
		if (window->Lock())
			window->Unlock();
		snooze(10000);
	}
	EXPECT_EQ(view->fOnUnlocker.load(), 0);
	EXPECT_GE(view->fElsewhere.load(), 2);
	if (window->Lock())
		window->Quit();
}
