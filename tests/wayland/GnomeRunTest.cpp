// The player under a headless GNOME Shell with XWayland and both builds of
// our extension installed: the shell takes the build for its version, the
// player says how to enable it until it is, then the box follows the
// pointer, moved by mutter's remote desktop interface.

#include "HeadlessGnome.h"
#include "PlayerOnDesktop.h"
#include "PrivateBus.h"

#include <gtest/gtest.h>

#include <algorithm>


TEST(GnomePointer, ShellTakesItsBuildAndTheBoxFollowsOnceEnabled)
{
	if (!HeadlessGnome::Installed())
		GTEST_SKIP() << "GNOME Shell or XWayland is not installed (Debian "
						"packages gnome-shell, xwayland)";
	PrivateBus bus;
	ASSERT_TRUE(bus.IsRunning());
	HeadlessGnome gnome;
	std::string error;
	ASSERT_TRUE(gnome.Start(1280, 800, bus.Address(), EXTENSIONS_DIR, &error))
		<< error;
	// Debian 12's shell (43) takes the 43-44 build; the 45+ one it holds
	// out of date, by the versions its metadata names.
	EXPECT_EQ(gnome.ExtensionState("pointer-gnome43@orphix"), 6);
	EXPECT_EQ(gnome.ExtensionState("pointer@orphix"), 4);

	PlayerOnDesktop player;
	ASSERT_TRUE(player.Start(gnome.Environment(), {}, &error)) << error;
	const char* const kHint =
		"orphix: warning: to follow the pointer on GNOME, "
		"enable orphix's Shell extension with 'gnome-extensions enable "
		"pointer-gnome43@orphix' (GNOME sees a newly installed extension only "
		"after logging in again); what follows the pointer stays where it was "
		"last seen\n";
	ASSERT_TRUE(wait_for([&] { return player.Log() == kHint; }))
		<< player.Log();

	ASSERT_TRUE(gnome.EnableExtension("pointer-gnome43@orphix"));
	EXPECT_EQ(gnome.ExtensionState("pointer-gnome43@orphix"), 1);
	std::string seen;
	const int points[][2] = {{900, 600}, {60, 700}, {1150, 40}, {640, 420}};
	for (const auto& point : points) {
		ASSERT_TRUE(gnome.MovePointer(point[0], point[1], &error)) << error;
		EXPECT_TRUE(player.WaitBoxAt(point[0], point[1], &seen)) << seen;
	}
	EXPECT_EQ(player.Stop(), 0) << player.Log();
	EXPECT_EQ(player.Log(), kHint);
}
