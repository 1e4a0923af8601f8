// Repeat and shuffle of the built player, asked and read back over a
// session bus of the test's own as other programs do, with no display.

#include "CommandOutput.h"
#include "HostRun.h"
#include "PlayerEnvironment.h"
#include "Polling.h"
#include "PrivateBus.h"
#include "ReadFile.h"
#include "session/SessionBus.h"
#include "Spawn.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>


namespace {

const std::string kProbe = PROBE_DIR "/HostProbe";


// Runs the built player as a process, steers it through playerctl, and reads what it did from the
// probe's log, its standard error and its settings file. The folder lasts for the whole test, so a
// second Start() finds the settings the first run left.
class PlayOrderRun : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fBus.IsRunning()) << "dbus-daemon did not start";
		// Checked first, so that a missing tool is not taken for a player that does not answer.
		ASSERT_EQ(system("command -v playerctl >/dev/null"), 0)
			<< "playerctl is not installed (Debian package playerctl)";
	}

	void TearDown() override
	{
		// Still set only when a test ended before Wait(). The check also keeps kill() from getting
		// -1, which addresses every process the user may signal.
		if (fPlayer > 0) {
			kill(fPlayer, SIGKILL);
			reap(fPlayer, 5000);
		}
	}

	void Start(const std::vector<std::string>& songs)
	{
		std::vector<std::string> arguments = {ORPHIX_PROGRAM, "--mute",
			"--settings", fFolder.File("settings"), "--add-on", kProbe,
			"--buffer", "800"};
		for (const std::string& song : songs)
			arguments.push_back(fFolder.File(song));
		std::map<std::string, std::string> environment = player_environment(
			LSAN_SUPPRESSIONS);
		environment["DISPLAY"] = "";
		environment["DBUS_SESSION_BUS_ADDRESS"] = fBus.Address();
		environment["HOST_PROBE_LOG"] = fFolder.File("probe.log");
		// Removed so that Songs() and Errors() tell of this run alone when a test starts the
		// player again.
		remove(fFolder.File("probe.log").c_str());
		remove(fFolder.File("err").c_str());
		fPlayer = Spawn(arguments, environment, "/dev/null",
			fFolder.File("err"));
		ASSERT_GT(fPlayer, 0);
		// Returns only once the player answers on the bus and plays, so tests can ask at once.
		ASSERT_TRUE(wait_for([&] { return Ask("status") == "Playing"; }, 15000))
			<< Ask("status") << "\n"
			<< Errors();
	}

	// The exit status once it ended (or -1).
	int Wait(int milliseconds)
	{
		int status = reap(fPlayer, milliseconds);
		// The process has been waited for, so TearDown() must not signal its number again.
		fPlayer = -1;
		return status;
	}

	int Stop()
	{
		kill(fPlayer, SIGTERM);
		return Wait(15000);
	}

	// What playerctl says to this, its last line break taken off.
	std::string Ask(const std::string& what)
	{
		// Error output is joined in, so a complaint from playerctl shows up in the failure
		// message.
		return CommandOutput("DBUS_SESSION_BUS_ADDRESS='" + fBus.Address()
			+ "' playerctl -p orphix " + what + " 2>&1");
	}

	// Sets it and waits until the player says it is so.
	bool Set(const std::string& what, const std::string& value)
	{
		// The answer to the setting is dropped; what counts is the value read back.
		Ask(what + " " + value);
		return wait_for([&] { return Ask(what) == value; });
	}

	// The songs the add-on was told of, in order.
	std::vector<std::string> Songs() const
	{
		std::vector<std::string> songs;
		for (const std::string& line : fFolder.LogLines("probe.log")) {
			if (line.rfind("filechange ", 0) == 0)
				songs.push_back(line.substr(11, line.find('|') - 11));
		}
		return songs;
	}

	bool WaitForSongs(const std::vector<std::string>& songs)
	{
		// The whole list must match, so a song too many fails as a missing one does.
		return wait_for([&] { return Songs() == songs; }, 15000);
	}

	std::string Errors() const { return ReadFile(fFolder.File("err")); }

	std::string Settings() const
	{
		return ReadFile(fFolder.File("settings/player.settings"));
	}

	PrivateBus fBus;
	HostFolder fFolder;
	pid_t fPlayer = -1;
};

}	// namespace


TEST_F(PlayOrderRun, LoopAndShuffleAreAskedReadBackAndFollowed)
{
	WriteRamp(fFolder.File("a.wav"), 2, 8000, 1);
	WriteRamp(fFolder.File("b.wav"), 0.3, 8000, 2);

	// Each change is signalled as it happens.
	std::mutex lock;
	// Filled by the handler under the lock. Both are declared before listener and so outlive it,
	// as the handler holds them by reference.
	std::vector<std::string> signalled;
	std::string error;
	std::unique_ptr<SessionBus> listener = SessionBus::ConnectTo(fBus.Address(),
		error);
	ASSERT_TRUE(listener) << error;
	// Subscribed before the player starts, so that no early change is missed.
	listener->Subscribe("", "org.freedesktop.DBus.Properties",
		"PropertiesChanged", "/org/mpris/MediaPlayer2",
		[&](const std::string&, const std::string&, const std::string&,
			const std::string&, GVariant* parameters) {
			// The second argument of the signal is the dictionary of changed properties. This
			// takes a reference, released below once the borrowed loop string has been copied.
			GVariant* changed = g_variant_get_child_value(parameters, 1);
			const char* loop;
			gboolean shuffle;
			std::lock_guard<std::mutex> guard(lock);
			// A property that is not in the dictionary adds nothing, so other changes leave the
			// list alone.
			if (g_variant_lookup(changed, "LoopStatus", "&s", &loop))
				signalled.push_back(std::string("loop ") + loop);
			if (g_variant_lookup(changed, "Shuffle", "b", &shuffle))
				signalled.push_back(shuffle ? "shuffle on" : "shuffle off");
			g_variant_unref(changed);
		});

	ASSERT_NO_FATAL_FAILURE(Start({"a.wav", "b.wav"}));
	EXPECT_EQ(Ask("loop"), "None");
	EXPECT_EQ(Ask("shuffle"), "Off");
	// What the interface does not name is refused.
	GVariant* reply = listener->Call("org.mpris.MediaPlayer2.orphix",
		"/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties", "Set",
		g_variant_new("(ssv)", "org.mpris.MediaPlayer2.Player", "LoopStatus",
			g_variant_new_string("Sometimes")),
		5000, error);
	EXPECT_EQ(reply, nullptr);
	if (reply != NULL)
		g_variant_unref(reply);
	// The error has to name the property, and the value must stay as it was.
	EXPECT_NE(error.find("LoopStatus"), std::string::npos) << error;
	EXPECT_EQ(Ask("loop"), "None");

	// The song playing goes on through shuffle on and off.
	EXPECT_TRUE(Set("shuffle", "On"));
	EXPECT_TRUE(Set("shuffle", "Off"));
	EXPECT_TRUE(Set("loop", "Track"));
	EXPECT_TRUE(WaitForSongs({"a", "a"})) << "the song was not played again";
	EXPECT_TRUE(Set("loop", "Playlist"));
	// From the repeated a, the list goes on to b and then round to a.
	EXPECT_TRUE(WaitForSongs({"a", "a", "b", "a"}))
		<< "the list did not go round";
	// Set during the third a: that song ends, b follows and the list is over, which gives the five
	// songs below.
	EXPECT_TRUE(Set("loop", "None"));
	// Without a display the run ends with the list.
	EXPECT_EQ(Wait(15000), 0) << Errors();
	EXPECT_EQ(Songs(), std::vector<std::string>({"a", "a", "b", "a", "b"}));
	// The listener is still subscribed, so reading takes the lock too. The refused value must have
	// left no entry.
	std::lock_guard<std::mutex> guard(lock);
	EXPECT_EQ(signalled,
		std::vector<std::string>({"shuffle on", "shuffle off", "loop Track",
			"loop Playlist", "loop None"}));
}


TEST_F(PlayOrderRun, RepeatAndShuffleAreKeptForTheNextRun)
{
	WriteRamp(fFolder.File("a.wav"), 20, 8000, 1);
	ASSERT_NO_FATAL_FAILURE(Start({"a.wav"}));
	EXPECT_TRUE(Set("loop", "Playlist"));
	EXPECT_TRUE(Set("shuffle", "On"));
	ASSERT_EQ(Stop(), 0) << Errors();
	std::string settings = Settings();
	// The file has its own words for what the bus calls Playlist, Track and On: list, song and on.
	EXPECT_NE(settings.find("repeat = list\n"), std::string::npos) << settings;
	EXPECT_NE(settings.find("shuffle = on\n"), std::string::npos) << settings;

	ASSERT_NO_FATAL_FAILURE(Start({"a.wav"}));
	// Nothing was set in this run, so these values can only come from the file.
	EXPECT_EQ(Ask("loop"), "Playlist");
	EXPECT_EQ(Ask("shuffle"), "On");
	EXPECT_TRUE(Set("loop", "Track"));
	ASSERT_EQ(Stop(), 0) << Errors();
	EXPECT_NE(Settings().find("repeat = song\n"), std::string::npos)
		<< Settings();

	// A value that is none of them is said once, and the player starts
	// with nothing repeated; what it does not know stays.
	WriteFile(fFolder.File("settings/player.settings"),
		"colour = blue\nrepeat = sometimes\nshuffle = on\n");
	ASSERT_NO_FATAL_FAILURE(Start({"a.wav"}));
	EXPECT_EQ(Ask("loop"), "None");
	EXPECT_EQ(Ask("shuffle"), "On");
	EXPECT_TRUE(Set("loop", "Playlist"));
	ASSERT_EQ(Stop(), 0) << Errors();
	EXPECT_NE(Errors().find(
				  "orphix: warning: " + fFolder.File("settings/player.settings")
				  + ": repeat = sometimes is not off, list or song; "
					"ignored\n"),
		std::string::npos)
		<< Errors();
	// Compared whole: the unknown line and the order are kept, and the bad value gives way to the
	// one set in this run.
	EXPECT_EQ(Settings(), "colour = blue\nrepeat = list\nshuffle = on\n");
}
