// The player under a headless sway with XWayland: sway tells no program
// where its pointer is, so the box says so once and stays where it was.

#include "HeadlessSway.h"
#include "PlayerOnDesktop.h"
#include "PrivateBus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>


TEST(SwayPointer, BoxStaysWhereThePointerWasLastSeenWithOneLine)
{
	if (!HeadlessSway::Installed())
		GTEST_SKIP() << "sway or XWayland is not installed (Debian packages "
						"sway, xwayland)";
	HeadlessSway sway;
	std::string error;
	ASSERT_TRUE(sway.Start(1280, 800, &error)) << error;
	PrivateBus bus;
	ASSERT_TRUE(bus.IsRunning());
	std::map<std::string, std::string> session = sway.Environment();
	session["DBUS_SESSION_BUS_ADDRESS"] = bus.Address();

	PlayerOnDesktop player;
	ASSERT_TRUE(player.Start(session, {}, &error)) << error;
	ASSERT_TRUE(wait_for([&] {
		return player.Log().find("sway tells") != std::string::npos;
	})) << player.Log();
	// Where XWayland last saw the pointer: it has seen none move yet.
	int32 startX = -1;
	int32 startY = -1;
	ASSERT_TRUE(wait_for([&] {
		return player.Box(&startX, &startY)
			&& startX == 640 + PlayerOnDesktop::kOffsetX
			&& startY == 400 + PlayerOnDesktop::kOffsetY;
	})) << "box at "
		<< startX << "," << startY;

	const int points[][2] = {{900, 600}, {50, 700}, {1200, 40}};
	for (const auto& point : points) {
		ASSERT_TRUE(sway.MovePointer(point[0], point[1]));
		std::this_thread::sleep_for(std::chrono::milliseconds(400));
		int32 x = -1;
		int32 y = -1;
		ASSERT_TRUE(player.Box(&x, &y));
		EXPECT_EQ(x, startX) << "pointer at " << point[0] << "," << point[1];
		EXPECT_EQ(y, startY) << "pointer at " << point[0] << "," << point[1];
	}
	EXPECT_EQ(player.Stop(), 0) << player.Log();
	std::string log = player.Log();
	EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
	EXPECT_EQ(log,
		"orphix: warning: sway tells no program where the pointer "
		"is; what follows the pointer stays where it was last seen\n");
}
