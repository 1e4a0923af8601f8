// The player under a headless KWin with XWayland: a script of ours in KWin
// tells where the pointer is, moved by KWin's own input protocol to places
// away from every window of the player; only while it moves.

#include "BusProbe.h"
#include "HeadlessKWin.h"
#include "KWinFakePointer.h"
#include "PlayerOnDesktop.h"
#include "PrivateBus.h"

#include <gtest/gtest.h>

#include <thread>


TEST(KWinPointer, BoxFollowsThePointerAnywhereAndOnlyMovesArePushed)
{
	if (!HeadlessKWin::Installed())
		GTEST_SKIP() << "KWin or XWayland is not installed (Debian packages "
						"kwin-wayland, xwayland)";
	PrivateBus bus;
	ASSERT_TRUE(bus.IsRunning());
	HeadlessKWin kwin;
	std::string error;
	ASSERT_TRUE(kwin.Start(1280, 800, bus.Address(), &error)) << error;
	KWinFakePointer pointer;
	ASSERT_TRUE(pointer.Open(kwin.WaylandSocket(), &error)) << error;
	ASSERT_TRUE(pointer.MoveTo(1000, 700));
	BusProbe probe;
	ASSERT_TRUE(probe.Open(bus.Address()));

	PlayerOnDesktop player;
	ASSERT_TRUE(player.Start(kwin.Environment(), {}, &error)) << error;
	std::string seen;
	EXPECT_TRUE(player.WaitBoxAt(1000, 700, &seen)) << seen << "\n"
													<< player.Log();
	bool loaded = false;
	EXPECT_TRUE(probe.CallBool("org.kde.KWin", "/Scripting",
		"org.kde.kwin.Scripting", "isScriptLoaded", "orphix-pointer", &loaded));
	EXPECT_TRUE(loaded);

	// The player's windows lie at the top left: these are all off them,
	// and far enough from the edges for the box to sit right and below.
	const int points[][2] = {{900, 600}, {60, 700}, {1150, 40}, {640, 420}};
	for (const auto& point : points) {
		ASSERT_TRUE(pointer.MoveTo(point[0], point[1]));
		EXPECT_TRUE(player.WaitBoxAt(point[0], point[1], &seen)) << seen;
	}

	// At rest nothing goes by; a quick stroke is told a few times, not at
	// every step, and ends where the pointer stopped.
	BusProbe monitor;
	ASSERT_TRUE(monitor.WatchCalls(bus.Address(), "Moved"));
	std::this_thread::sleep_for(std::chrono::milliseconds(1000));
	EXPECT_EQ(monitor.Calls(), 0);
	for (int step = 0; step <= 100; step++) {
		ASSERT_TRUE(pointer.MoveTo(700 + step * 4, 500));
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	EXPECT_TRUE(player.WaitBoxAt(1100, 500, &seen)) << seen;
	int stroke = monitor.Calls();
	RecordProperty("pushes_in_stroke", stroke);
	EXPECT_GE(stroke, 2);
	EXPECT_LE(stroke, 40) << "pushed at every step";

	// Anyone else on the bus may call the player, but is not believed.
	bool refused = false;
	for (const std::string& name : probe.UniqueNames()) {
		std::string answer = probe.CallMoved(name, 5, 5);
		EXPECT_NE(answer, "") << name << " took a position from the test";
		refused = refused
			|| answer == "org.freedesktop.DBus.Error.AccessDenied";
	}
	EXPECT_TRUE(refused) << "no one answered as the player";
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	EXPECT_TRUE(player.WaitBoxAt(1100, 500, &seen, 100)) << seen;

	// The script goes with the player.
	EXPECT_EQ(player.Stop(), 0) << player.Log();
	EXPECT_EQ(player.Log(), "");
	EXPECT_TRUE(probe.CallBool("org.kde.KWin", "/Scripting",
		"org.kde.kwin.Scripting", "isScriptLoaded", "orphix-pointer", &loaded));
	EXPECT_FALSE(loaded);
}
