// The player on an X server with Hyprland's request socket beside it (a
// stand-in that answers as the compositor does): the box follows what the
// socket says, and stays put, with one line, once it stops answering.

#include "PlayerOnDesktop.h"
#include "PrivateBus.h"
#include "StandInHyprland.h"
#include "XScreen.h"

#include <gtest/gtest.h>

#include "Spawn.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>


// The X server, the socket and the bus come up before the player, since their addresses make up
// its session. Locals go in reverse order, so the player is gone before the servers it uses.
TEST(HyprlandPointer, BoxFollowsTheSocketAndStaysWhenItStopsAnswering)
{
	if (!XScreen::HaveXvfb())
		GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
	XScreen screen;
	std::string error;
	ASSERT_TRUE(screen.Start(1024, 768, &error)) << error;
	StandInHyprland hyprland;
	ASSERT_TRUE(hyprland.IsRunning());
	// Set before the player starts, so its first question already gets a place on the screen.
	hyprland.SetPointer(700, 500);
	PrivateBus bus;
	ASSERT_TRUE(bus.IsRunning());

	// Chosen from the session, as Hyprland's own programs see it.
	std::map<std::string, std::string> session = {{"DISPLAY", screen.Name()},
		{"WAYLAND_DISPLAY", "wayland-orphix-none"},
		{"XDG_CURRENT_DESKTOP", "Hyprland"},
		{"HYPRLAND_INSTANCE_SIGNATURE", StandInHyprland::Signature()},
		{"XDG_RUNTIME_DIR", hyprland.RuntimeFolder()},
		{"DBUS_SESSION_BUS_ADDRESS", bus.Address()}};
	PlayerOnDesktop player;
	ASSERT_TRUE(player.Start(session, {}, &error)) << error;
	std::string seen;
	// The box is expected 14 right of and 23 below each point, so 40,60 puts it at 54,83. The last
	// point matters later: it is where the box must stay once the socket is silent.
	const int points[][2] = {{700, 500}, {40, 60}, {900, 20}, {300, 700}};
	for (const auto& point : points) {
		hyprland.SetPointer(point[0], point[1]);
		EXPECT_TRUE(player.WaitBoxAt(point[0], point[1], &seen)) << seen;
	}
	EXPECT_EQ(hyprland.LastRequest(), "cursorpos");
	EXPECT_EQ(player.Log(), "");

	// Stuck: said once, and the box stays where the pointer was last told.
	hyprland.SetSilent(true);
	// Moved while silent on purpose: a box that still followed would go to 114,123 instead of
	// staying at 314,723.
	hyprland.SetPointer(100, 100);
	ASSERT_TRUE(wait_for([&] {
		return player.Log().find("Hyprland") != std::string::npos;
	})) << player.Log();
	// Leaves time for the warning to be repeated; without this pause the count of one line below
	// would prove little.
	std::this_thread::sleep_for(std::chrono::milliseconds(1500));
	// The box should be there already, so 100 ms is enough and a late return is not accepted.
	EXPECT_TRUE(player.WaitBoxAt(300, 700, &seen, 100)) << seen;
	std::string log = player.Log();
	EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
	EXPECT_NE(log.find("orphix: warning: Hyprland does not tell where the "
					   "pointer is ("),
		std::string::npos)
		<< log;
	EXPECT_NE(log.find("no answer"), std::string::npos) << log;

	// Answering again: followed again, with nothing more said.
	hyprland.SetSilent(false);
	// The pointer was set to 100,100 during the silence, so no new move is needed: the box gets
	// there only if the player asks again.
	EXPECT_TRUE(player.WaitBoxAt(100, 100, &seen)) << seen;
	EXPECT_EQ(player.Stop(), 0) << player.Log();
	// Compared with the copy taken during the silence, so neither the recovery nor the exit may
	// add a line.
	EXPECT_EQ(player.Log(), log);
}


TEST(HyprlandPointer, DiagnoseNamesTheSourceInUse)
{
	// One run of --diagnose each: line is the whole of its standard output, trouble a part of its
	// standard error. The row with KDE and --pointer-source=gnome shows that the option wins over
	// the desktop's name.
	struct Case {
		std::map<std::string, std::string> environment;
		std::vector<std::string> options;
		const char* line;
		const char* trouble;	// the warning that follows, "" for none
	} cases[] = {
		{{{"DISPLAY", ":99"}, {"WAYLAND_DISPLAY", ""}}, {},
			"pointer source: x11 (an X11 session (WAYLAND_DISPLAY is not "
			"set))\n",
			""},
		{{{"WAYLAND_DISPLAY", "w"}, {"XDG_CURRENT_DESKTOP", "Hyprland"}}, {},
			"pointer source: hyprland (XDG_CURRENT_DESKTOP is Hyprland)\n",
			"HYPRLAND_INSTANCE_SIGNATURE is not set"},
		{{{"WAYLAND_DISPLAY", "w"}, {"XDG_CURRENT_DESKTOP", "sway"}}, {},
			"pointer source: none (no way to read the pointer is known on "
			"sway)\n",
			"sway tells no program where the pointer is"},
		// No session bus: said, never a crash.
		{{{"WAYLAND_DISPLAY", "w"}, {"XDG_CURRENT_DESKTOP", "KDE"}},
			{"--pointer-source=gnome"},
			"pointer source: gnome (given with --pointer-source)\n",
			"GNOME Shell cannot be asked where the pointer is: no session bus"},
		{{{"WAYLAND_DISPLAY", "w"}, {"XDG_CURRENT_DESKTOP", "KDE"}}, {},
			"pointer source: kwin (XDG_CURRENT_DESKTOP is KDE)\n",
			"KWin cannot be asked where the pointer is: no session bus"},
		{{{"DISPLAY", ":99"}}, {"--headless"},
			"pointer source: headless (the virtual screen)\n", ""},
	};
	for (const Case& c : cases) {
		// Variables a case leaves out are passed as empty, so the desktop on which the tests run
		// does not decide the answer. The entries of the case then replace these.
		std::map<std::string, std::string> changes = {{"DISPLAY", ""},
			{"WAYLAND_DISPLAY", ""}, {"XDG_CURRENT_DESKTOP", ""},
			{"HYPRLAND_INSTANCE_SIGNATURE", ""},
			{"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", ""}};
		for (const auto& entry : c.environment)
			changes[entry.first] = entry.second;
		// Used only for its scratch folder. The player is not started through it, and the folder
		// is removed at the end of each turn.
		PlayerOnDesktop folder;
		std::string out = folder.Folder() + "/out";
		std::string err = folder.Folder() + "/err";
		std::vector<std::string> args = {ORPHIX_PROGRAM, "--diagnose"};
		args.insert(args.end(), c.options.begin(), c.options.end());
		// The exit status must be 0 even for the cases with a warning: a source in trouble is
		// reported, not treated as a failure to diagnose.
		EXPECT_EQ(WaitFor(Spawn(args, changes, out, err)), 0) << c.line;
		auto text = [](const std::string& path) {
			std::ifstream in(path);
			return std::string((std::istreambuf_iterator<char>(in)),
				std::istreambuf_iterator<char>());
		};
		EXPECT_EQ(text(out), c.line);
		std::string warning = text(err);
		if (c.trouble[0] == '\0') {
			EXPECT_EQ(warning, "") << c.line;
		} else {
			// Searching backwards from position 0 can match only at the start, so this checks the
			// prefix.
			EXPECT_EQ(warning.rfind("orphix: warning: ", 0), 0u) << warning;
			EXPECT_NE(warning.find(c.trouble), std::string::npos) << warning;
			EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1)
				<< warning;
		}
	}
}
