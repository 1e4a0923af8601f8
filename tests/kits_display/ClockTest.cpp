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
