// Which pointer source a session gets, and Hyprland's socket as the
// compositor answers on it (a stand-in that speaks the same way).

#include <HyprlandPointerSource.h>
#include <PointerChoice.h>

#include "StandInHyprland.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

using BPrivate::HyprlandPointerSource;
using BPrivate::PointerChoice;
using BPrivate::PointerSession;

TEST(PointerSource, ChosenFromTheSession)
{
	// An explicit name in given beats the session: "none" holds even under KDE. Otherwise an empty
	// wayland means x11, even with KWin on the bus. Then the desktop or Hyprland's signature
	// decides, and the bus flags settle rows where both are empty. Desktop entries are split at
	// colons and compared whole, so "ubuntu:GNOME" matches while "KDEX:GNOMEY" does not.
	struct Case {
		const char* given;
		const char* wayland;
		const char* desktop;
		const char* hyprland;
		bool kwinOnBus;
		bool shellOnBus;
		const char* name;
	} cases[] = {
		{"", "", "KDE", "", true, false, "x11"}, // X11 session: as it is
		{"", "wayland-0", "KDE", "", false, false, "kwin"},
		{"", "wayland-0", "ubuntu:GNOME", "", false, false, "gnome"},
		{"", "wayland-0", "Hyprland", "", false, false, "hyprland"},
		{"", "wayland-0", "", "abc_123", false, false, "hyprland"},
		{"", "wayland-0", "", "", true, false, "kwin"},
		{"", "wayland-0", "", "", false, true, "gnome"},
		{"", "wayland-0", "sway", "", false, false, "none"},
		{"", "wayland-0", "KDEX:GNOMEY", "", false, false, "none"},
		{"none", "wayland-0", "KDE", "", true, false, "none"},
		{"x11", "wayland-0", "GNOME", "", false, true, "x11"},
		{"hyprland", "", "", "", false, false, "hyprland"},
	};
	for (const Case& c : cases) {
		PointerSession session;
		// An X display is there in every row, so only the other facts tell the rows apart.
		session.display = ":0";
		session.waylandDisplay = c.wayland;
		session.currentDesktop = c.desktop;
		session.hyprlandSignature = c.hyprland;
		session.kwinOnBus = c.kwinOnBus;
		session.gnomeShellOnBus = c.shellOnBus;
		PointerChoice choice = PointerChoice::Choose(c.given, session);
		EXPECT_EQ(choice.name, c.name)
			<< "given '" << c.given << "' WAYLAND_DISPLAY=" << c.wayland
			<< " XDG_CURRENT_DESKTOP=" << c.desktop;
		EXPECT_FALSE(choice.reason.empty());
		EXPECT_TRUE(PointerChoice::IsName(choice.name));
	}
	EXPECT_FALSE(PointerChoice::IsName("wayland"));
	EXPECT_FALSE(PointerChoice::IsName(""));
}


TEST(PointerSource, HyprlandAnswersAreParsedStrictly)
{
	// Two finite numbers around a comma are accepted, with a space or a final newline allowed;
	// anything after them is refused. The x and y of refused rows are not looked at.
	struct Case {
		const char* answer;
		bool ok;
		float x, y;
	} cases[] = {
		{"123, 456", true, 123, 456},
		{"-1920, 30\n", true, -1920, 30},
		{"12.5,7", true, 12.5, 7},
		{"", false, 0, 0},
		{"123", false, 0, 0},
		{"123, ", false, 0, 0},
		{"123, 456 789", false, 0, 0},
		{"{\"x\": 1, \"y\": 2}", false, 0, 0},
		{"nan, 4", false, 0, 0},
		{"1e300, 4", false, 0, 0},
		{"unknown request", false, 0, 0},
	};
	for (const Case& c : cases) {
		// No row expects this point, so an answer accepted without filling it in would show.
		BPoint where(-7, -7);
		EXPECT_EQ(HyprlandPointerSource::ParseAnswer(c.answer, &where), c.ok)
			<< "'" << c.answer << "'";
		if (c.ok) {
			EXPECT_EQ(where, BPoint(c.x, c.y)) << "'" << c.answer << "'";
		}
	}
	// The length 7 keeps the zero byte and what follows inside the string. A parser that stopped
	// at the zero byte would see "1, 2" and accept it.
	EXPECT_FALSE(
		HyprlandPointerSource::ParseAnswer(std::string("1, 2\0 3", 7), NULL));
}


TEST(PointerSource, HyprlandSocketIsAskedAtEveryRead)
{
	StandInHyprland standIn;
	ASSERT_TRUE(standIn.IsRunning());
	std::string path = standIn.SocketPath();

	setenv("XDG_RUNTIME_DIR", standIn.RuntimeFolder().c_str(), 1);
	std::string error;
	// The signature becomes part of the socket's path, so an empty one, or one that would climb
	// out of the runtime folder, yields no path and an error naming the variable.
	for (const char* bad : {"", "..", "a/../../b"}) {
		setenv("HYPRLAND_INSTANCE_SIGNATURE", bad, 1);
		EXPECT_EQ(HyprlandPointerSource::SocketPath(&error), "") << bad;
		EXPECT_NE(error.find("HYPRLAND_INSTANCE_SIGNATURE"), std::string::npos);
	}
	setenv("HYPRLAND_INSTANCE_SIGNATURE", StandInHyprland::Signature(), 1);
	EXPECT_EQ(HyprlandPointerSource::SocketPath(&error), path);
	// The source below is handed its path, so its reads do not need the variable.
	unsetenv("HYPRLAND_INSTANCE_SIGNATURE");

	HyprlandPointerSource source(path);
	BPoint where;
	standIn.SetPointer(640, 480);
	ASSERT_TRUE(source.Read(&where, NULL)) << source.Trouble();
	EXPECT_EQ(where, BPoint(640, 480));
	EXPECT_EQ(standIn.LastRequest(), "cursorpos");
	// The pointer moves between two reads with no pause, so a position remembered from the first
	// would fail here.
	standIn.SetPointer(12, 34);
	ASSERT_TRUE(source.Read(&where, NULL));
	EXPECT_EQ(where, BPoint(12, 34));
	EXPECT_EQ(source.Trouble(), "");

	// Nonsense is no position; it is said, and asked again only later.
	standIn.SetAnswer("ok");
	EXPECT_FALSE(source.Read(&where, NULL));
	EXPECT_NE(source.Trouble().find("not a position"), std::string::npos)
		<< source.Trouble();
	standIn.SetPointer(5, 6);
	EXPECT_FALSE(source.Read(&where, NULL)) << "asked again at once";
	usleep(1100000);
	ASSERT_TRUE(source.Read(&where, NULL)) << source.Trouble();
	EXPECT_EQ(where, BPoint(5, 6));

	// A compositor that does not answer holds a read up only so long.
	standIn.SetSilent(true);
	bigtime_t start = system_time();
	EXPECT_FALSE(source.Read(&where, NULL));
	// Times are in microseconds: the read has to give up within 0.39 seconds, since its caller is
	// held up that long.
	EXPECT_LT(system_time() - start, 390000);
	EXPECT_NE(source.Trouble().find("no answer"), std::string::npos)
		<< source.Trouble();

	// No socket: said with its path.
	HyprlandPointerSource gone(path + ".gone");
	// A missing socket shows at the first read; constructing the source does not report it.
	EXPECT_FALSE(gone.Read(&where, NULL));
	EXPECT_NE(gone.Trouble().find(path + ".gone"), std::string::npos)
		<< gone.Trouble();
}
