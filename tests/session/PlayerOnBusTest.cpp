// The built player on a session bus of the test's own, as the desktop's
// other programs and a second start of it reach it there.

#include "CommandOutput.h"
#include "HostRun.h"
#include "PlayerEnvironment.h"
#include "Polling.h"
#include "PrivateBus.h"
#include "ReadFile.h"
#include "Spawn.h"
#include "session/SessionBus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const kMpris = "org.mpris.MediaPlayer2.orphix";
const char* const kMprisPath = "/org/mpris/MediaPlayer2";
const char* const kPlayerInterface = "org.mpris.MediaPlayer2.Player";


class PlayerOnBus : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fBus.IsRunning()) << "dbus-daemon did not start";
		ASSERT_EQ(system("command -v playerctl >/dev/null"), 0)
			<< "playerctl is not installed (Debian package playerctl)";
		char folder[] = "/tmp/orphix-onbus-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		fFolder = folder;
		std::string error;
		fClient = SessionBus::ConnectTo(fBus.Address(), error);
		ASSERT_TRUE(fClient) << error;
	}

	void TearDown() override
	{
		if (fPlayer > 0) {
			kill(fPlayer, SIGKILL);
			waitpid(fPlayer, NULL, 0);
		}
		fClient.reset();
		if (!fFolder.empty())
			system(("rm -rf '" + fFolder + "'").c_str());
	}

	// No display: the player plays on a virtual screen in real time.
	std::map<std::string, std::string> Environment() const
	{
		std::map<std::string, std::string> changes = player_environment(
			LSAN_SUPPRESSIONS);
		changes["DISPLAY"] = "";
		changes["DBUS_SESSION_BUS_ADDRESS"] = fBus.Address();
		changes["XDG_CACHE_HOME"] = fFolder + "/cache";
		changes["XDG_CONFIG_HOME"] = fFolder + "/config";
		return changes;
	}

	// The first player, its controls on the bus.
	void StartPlayer(const std::vector<std::string>& files)
	{
		std::vector<std::string> args = {ORPHIX_PROGRAM, "--mute",
			"--settings", fFolder + "/settings"};
		args.insert(args.end(), files.begin(), files.end());
		fLog = fFolder + "/first.log";
		fPlayer = Spawn(args, Environment(), "/dev/null", fLog, fFolder);
		ASSERT_GT(fPlayer, 0);
		ASSERT_TRUE(wait_for([&] { return Ask("status") == "Playing"; }, 15000))
			<< Ask("status") << "\n" << ReadFile(fLog);
	}

	// Another start in the test's folder; its exit status, its standard
	// error in *err.
	int Start(const std::vector<std::string>& options, std::string* err)
	{
		std::vector<std::string> args = {ORPHIX_PROGRAM};
		args.insert(args.end(), options.begin(), options.end());
		std::string log = fFolder + "/second.log";
		pid_t pid = Spawn(args, Environment(), "/dev/null", log, fFolder);
		int status = pid > 0 ? reap(pid, 20000) : -1;
		*err = ReadFile(log);
		return status;
	}

	std::string Ask(const std::string& what) const
	{
		return CommandOutput("DBUS_SESSION_BUS_ADDRESS='" + fBus.Address()
			+ "' playerctl -p orphix " + what + " 2>&1");
	}

	bool CanGoNext()
	{
		std::string error;
		GVariant* reply = fClient->Call(kMpris, kMprisPath,
			"org.freedesktop.DBus.Properties", "Get",
			g_variant_new("(ss)", kPlayerInterface, "CanGoNext"), 2000, error);
		if (reply == nullptr)
			return false;
		GVariant* value = nullptr;
		g_variant_get(reply, "(v)", &value);
		bool next = g_variant_get_boolean(value);
		g_variant_unref(value);
		g_variant_unref(reply);
		return next;
	}

	// The reply's error, or "" when it was answered.
	std::string OpenUri(const std::string& uri)
	{
		std::string error;
		GVariant* reply = fClient->Call(kMpris, kMprisPath, kPlayerInterface,
			"OpenUri", g_variant_new("(s)", uri.c_str()), 5000, error);
		if (reply != nullptr)
			g_variant_unref(reply);
		return reply != nullptr ? "" : error;
	}

	PrivateBus fBus;
	std::unique_ptr<SessionBus> fClient;
	std::string fFolder;
	std::string fLog;
	pid_t fPlayer = -1;
};

}	// namespace


TEST_F(PlayerOnBus, SecondStartHandsItsFilesToTheFirstAndEnds)
{
	WriteSine(fFolder + "/a.wav", 440, 0.3, 30, 8000, 2, "Sine A");
	WriteSine(fFolder + "/b.wav", 440, 0.3, 30, 8000, 2, "Sine B");
	WriteSine(fFolder + "/c.wav", 440, 0.3, 30, 8000, 2, "Sine C");
	WriteSine(fFolder + "/short.wav", 440, 0.3, 0.2, 8000, 2);
	ASSERT_NO_FATAL_FAILURE(StartPlayer({fFolder + "/a.wav"}));
	ASSERT_FALSE(CanGoNext());

	// These play here: asked to, or with what only a run of their own
	// does. The first player's list stays as it was.
	std::string err;
	for (std::vector<std::string> options :
		{std::vector<std::string>{"--new-instance"},
			std::vector<std::string>{"--seconds", "0"},
			std::vector<std::string>{"--headless"}}) {
		options.push_back("short.wav");
		EXPECT_EQ(Start(options, &err), 0)
			<< testing::PrintToString(options) << ": " << err;
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		EXPECT_FALSE(CanGoNext()) << testing::PrintToString(options);
	}

	// Relative to where the second one starts, not the first.
	EXPECT_EQ(Start({"b.wav"}, &err), 0) << err;
	EXPECT_EQ(err, "");
	EXPECT_TRUE(wait_for([&] { return CanGoNext(); })) << ReadFile(fLog);
	EXPECT_EQ(Ask("metadata xesam:title"), "Sine A");

	EXPECT_EQ(Start({"--play", "c.wav"}, &err), 0) << err;
	EXPECT_TRUE(wait_for([&] {
		return Ask("metadata xesam:title") == "Sine C";
	})) << Ask("metadata xesam:title")
		<< "\n"
		<< ReadFile(fLog);

	// What is not there is said where it was asked for.
	EXPECT_EQ(Start({"gone.wav"}, &err), 1);
	EXPECT_NE(err.find("gone.wav: no such file or folder"), std::string::npos)
		<< err;
	EXPECT_EQ(Ask("metadata xesam:title"), "Sine C");
	EXPECT_EQ(ReadFile(fLog).find("warning"), std::string::npos)
		<< ReadFile(fLog);
}


TEST_F(PlayerOnBus, OpenUriPlaysALocalFileAndRefusesOtherSchemes)
{
	WriteSine(fFolder + "/a.wav", 440, 0.3, 30, 8000, 2, "Sine A");
	WriteSine(fFolder + "/b c.wav", 440, 0.3, 30, 8000, 2, "Sine B");
	ASSERT_NO_FATAL_FAILURE(StartPlayer({fFolder + "/a.wav"}));

	EXPECT_EQ(OpenUri("file://" + fFolder + "/b%20c.wav"), "");
	EXPECT_TRUE(wait_for([&] {
		return Ask("metadata xesam:title") == "Sine B";
	})) << ReadFile(fLog);
	for (const char* uri : {"http://example.org/a.mp3",
			 "file://elsewhere/a.wav", "nonsense", "file:///nowhere/a.wav"}) {
		std::string error = OpenUri(uri);
		EXPECT_NE(error.find(uri), std::string::npos) << uri << ": " << error;
	}
	EXPECT_EQ(Ask("metadata xesam:title"), "Sine B");
}


// Album, album artist, track number and cover: the cover a file carries
// written once to the cache, else a cover image beside the song.
TEST_F(PlayerOnBus, MetadataTellsTheAlbumAndWhereItsCoverIs)
{
	std::string cover = fFolder + "/cover-source.png";
	ASSERT_TRUE(Ffmpeg(
		{"-f", "lavfi", "-i", "color=c=red:s=8x8", "-frames:v", "1", cover}));
	WriteSine(fFolder + "/plain.wav", 440, 0.3, 30, 8000, 2);
	std::string tagged = fFolder + "/tagged.flac";
	ASSERT_TRUE(Ffmpeg({"-i", fFolder + "/plain.wav", "-i", cover, "-map",
		"0:a", "-map", "1:v", "-c:a", "flac", "-c:v", "copy", "-disposition:v",
		"attached_pic", "-metadata", "title=Sine A", "-metadata",
		"album=Probe Album", "-metadata", "album_artist=Probe Artists",
		"-metadata", "track=3/12", tagged}));
	// Beside the second song: the preferred name, in any letter case.
	std::string other = fFolder + "/other";
	ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
	WriteSine(other + "/b.wav", 440, 0.3, 30, 8000, 2, "Sine B");
	WriteFile(other + "/front.jpg", ReadFile(cover));
	WriteFile(other + "/Folder.PNG", ReadFile(cover));
	WriteFile(other + "/covers.png", ReadFile(cover));
	ASSERT_NO_FATAL_FAILURE(StartPlayer({tagged, other + "/b.wav"}));

	EXPECT_TRUE(wait_for([&] {
		return Ask("metadata xesam:album") == "Probe Album";
	})) << Ask("metadata")
		<< "\n"
		<< ReadFile(fLog);
	EXPECT_EQ(Ask("metadata xesam:albumArtist"), "Probe Artists");
	EXPECT_EQ(Ask("metadata xesam:trackNumber"), "3");
	std::string art = Ask("metadata mpris:artUrl");
	std::string folder = fFolder + "/cache/orphix/covers/";
	ASSERT_EQ(art.rfind("file://" + folder, 0), 0u) << art;
	std::string cached = art.substr(strlen("file://"));
	EXPECT_EQ(ReadFile(cached), ReadFile(cover));
	struct stat st;
	ASSERT_EQ(stat(cached.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);

	Ask("next");
	EXPECT_TRUE(wait_for([&] {
		return Ask("metadata mpris:artUrl")
			== "file://" + other + "/Folder.PNG";
	})) << Ask("metadata");
	EXPECT_EQ(Ask("metadata").find("xesam:album "), std::string::npos)
		<< Ask("metadata");

	// Back again: the same picture, not written a second time.
	Ask("previous");
	EXPECT_TRUE(wait_for([&] { return Ask("metadata mpris:artUrl") == art; }))
		<< Ask("metadata");
	int32 files = 0;
	if (DIR* dir = opendir(folder.c_str())) {
		while (dirent* entry = readdir(dir))
			files += entry->d_name[0] != '.';
		closedir(dir);
	}
	EXPECT_EQ(files, 1);
}
