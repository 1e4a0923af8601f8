// Playback control of a headless run, read from what the probe add-on
// receives: each buffer tells its song (the right sample) and its place
// (the left sample is the frame / 8).
#include "HostRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

const std::string kProbe = PROBE_DIR "/HostProbe";
const int32 kRate = 8000;
// 0.1 s a buffer; a buffer's left samples go up by 100.
const std::vector<std::string> kArguments = {"--add-on", kProbe, "--buffer",
	"800", "--script", "script"};


std::map<std::string, std::string>
LogTo(const HostFolder& folder)
{
	return {{"HOST_PROBE_LOG", folder.File("probe.log")}};
}


// The run as it reached the add-on: "fc NAME" for each FileChange, and
// "TAG FIRST-LAST" for each stretch of buffers that follow on each other.
// A buffer that is not whole, or comes twice, breaks a stretch.
std::vector<std::string>
Delivered(const HostFolder& folder)
{
	std::vector<std::string> result;
	int32 tag = -1;
	int32 first = -1;
	int32 last = -1;
	auto close = [&] {
		if (first >= 0) {
			result.push_back(std::to_string(tag) + " " + std::to_string(first)
				+ "-" + std::to_string(last));
		}
		first = -1;
	};
	for (const std::string& line : folder.LogLines("probe.log")) {
		if (line.rfind("filechange ", 0) == 0) {
			close();
			result.push_back("fc " + line.substr(11, line.find('|') - 11));
			continue;
		}
		// Silence after the end, as the bars fall, is no song's.
		if (line.rfind("filter ", 0) != 0
			|| line.find(" silent :") != std::string::npos)
			continue;
		std::istringstream words(line.substr(7));
		int32 count, start, end, bufferTag;
		std::string at;
		words >> count >> at >> start >> end >> bufferTag;
		EXPECT_EQ(end - start, (count - 1) / 8) << "a torn buffer: " << line;
		if (first < 0 || bufferTag != tag || start != last + 100) {
			close();
			tag = bufferTag;
			first = start;
		}
		last = start;
	}
	close();
	return result;
}


void
WriteSongs(const HostFolder& folder, double seconds,
	std::vector<std::string> names)
{
	int16 tag = 1;
	for (const std::string& name : names)
		WriteRamp(folder.File(name), seconds, kRate, tag++);
}


RunResult
RunScript(const HostFolder& folder, const std::string& script,
	std::vector<std::string> files,
	std::map<std::string, std::string> environment = {})
{
	WriteFile(folder.File("script"), script);
	std::vector<std::string> arguments = kArguments;
	for (const std::string& file : files)
		arguments.push_back(folder.File(file));
	std::map<std::string, std::string> all = LogTo(folder);
	all.insert(environment.begin(), environment.end());
	return folder.Run(arguments, all);
}

}	// namespace


TEST(PlaybackRun, PauseHoldsDeliveryWhileTheClockGoesOn)
{
	HostFolder folder;
	WriteSongs(folder, 3, {"a.wav"});
	// A second of pause: at 3.5 s on the clock, 2.5 s have been heard.
	RunResult result = RunScript(folder,
		"1.0 key SPACE\n2.0 key SPACE\n"
		"3.5 key CTRL+Q\n",
		{"a.wav"});
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(Delivered(folder),
		std::vector<std::string>({"fc a", "1 0-2400"}));
	EXPECT_EQ(folder.LogLines("probe.log").back(), "destroy");
}


TEST(PlaybackRun, VolumeKeysTellTheAddOnsAndLeaveTheSoundAsItIs)
{
	HostFolder folder;
	WriteSongs(folder, 1.5, {"a.wav"});
	// Down twice, then up three times from 0.9: no higher than all.
	RunResult result = RunScript(folder,
		"0.5 key MINUS\n0.5 key -\n"
		"1.0 key PLUS\n1.0 key =\n1.0 key CTRL+UP\n",
		{"a.wav"});
	ASSERT_EQ(result.status, 0) << result.err;
	std::vector<std::string> volumes;
	for (const std::string& line : folder.LogLines("probe.log")) {
		if (line.rfind("volume ", 0) == 0)
			volumes.push_back(line);
	}
	EXPECT_EQ(volumes,
		std::vector<std::string>({"volume 0.90", "volume 1.00"}));
	// Every buffer whole and in its place.
	EXPECT_EQ(Delivered(folder),
		std::vector<std::string>({"fc a", "1 0-1400"}));
}


TEST(PlaybackRun, StopEndsAHeadlessRunWithNothingMoreOfTheSongDelivered)
{
	HostFolder folder;
	WriteSongs(folder, 3, {"a.wav", "b.wav"});
	RunResult result = RunScript(folder, "1.0 key CTRL+.\n",
		{"a.wav", "b.wav"});
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(Delivered(folder), std::vector<std::string>({"fc a", "1 0-900"}));
	std::vector<std::string> log = folder.LogLines("probe.log");
	EXPECT_EQ(log.back(), "destroy");
	// The bars fall in silence, a few buffers long.
	ASSERT_GE(log.size(), 3u);
	EXPECT_EQ(log[log.size() - 2].rfind("filter 800 at 0 0 0 "), 0u);
	EXPECT_NE(log[log.size() - 2].find(" silent :"), std::string::npos);
}


TEST(PlaybackRun, SeekDeliversFromTheNewPlaceOnly)
{
	HostFolder folder;
	WriteSongs(folder, 20, {"a.wav"});
	// Forward 5 s at 1 s; back 5 s at 7 s (clock 2 s); back past the
	// start twice at 2.5 s into the song.
	RunResult result = RunScript(folder,
		"1.0 key RIGHT\n2.0 key LEFT\n"
		"2.5 key LEFT\n2.5 key LEFT\n3.0 quit\n",
		{"a.wav"});
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(Delivered(folder),
		std::vector<std::string>(
			{"fc a", "1 0-900", "1 6000-6900", "1 2000-2400", "1 0-400"}));
}


TEST(PlaybackRun, NextAndPreviousChangeTheSongAndPreviousRestartsLateOnes)
{
	HostFolder folder;
	WriteSongs(folder, 5, {"a.wav", "b.wav"});
	RunResult result = RunScript(folder,
		"0.5 key N\n" // to b
		"1.0 key P\n" // b only 0.5 s in: back to a
		"4.5 key P\n" // a 3.5 s in: a again from its start
		"5.0 key CTRL+RIGHT\n" // to b by the menu's shortcut
		"5.5 key CTRL+LEFT\n" // back to a
		"6.0 key CTRL+LEFT\n" // a is the first: it starts again
		"6.5 quit\n",
		{"a.wav", "b.wav"});
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(Delivered(folder),
		std::vector<std::string>({"fc a", "1 0-400", "fc b", "2 0-400", "fc a",
			"1 0-3400", "1 0-400", "fc b", "2 0-400", "fc a", "1 0-400", "fc a",
			"1 0-400"}));
}


TEST(PlaybackRun, FoldersAndPlaylistsPlayInTheirOrder)
{
	HostFolder folder;
	std::filesystem::create_directories(folder.File("music/sub"));
	std::filesystem::create_directories(folder.File("lists"));
	WriteSongs(folder, 0.2,
		{"music/10 x.wav", "music/2 x.wav", "music/sub/1 y.wav", "c.wav",
			"d.wav"});
	WriteFile(folder.File("music/cover.txt"), "not a song\n");
	WriteFile(folder.File("lists/one.m3u"),
		"#EXTM3U\n../d.wav\n"
		"# a comment\n../gone.wav\n../c.wav\n");
	WriteFile(folder.File("lists/two.pls"),
		"[playlist]\nFile2=../d.wav\n"
		"File1=../c.wav\nNumberOfEntries=2\n");
	// UTF-8 with its mark, and a URL.
	WriteFile(folder.File("lists/three.m3u8"),
		"\xEF\xBB\xBF#EXTM3U\n"
		"file://"
			+ folder.File("music/sub/1%20y.wav") + "\n../d.wav\n");
	RunResult result = RunScript(folder, "",
		{"music", "lists/one.m3u", "lists/two.pls", "lists/three.m3u8"});
	// The missing entry is named once, and the rest still plays.
	EXPECT_EQ(result.status, 1);
	EXPECT_NE(result.err.find("one.m3u:4: ../gone.wav: no such file; "
							  "skipped"),
		std::string::npos)
		<< result.err;
	std::vector<std::string> changes;
	for (const std::string& entry : Delivered(folder)) {
		if (entry.rfind("fc ", 0) == 0)
			changes.push_back(entry.substr(3));
	}
	EXPECT_EQ(changes,
		std::vector<std::string>(
			{"2 x", "10 x", "1 y", "d", "c", "c", "d", "1 y", "d"}));
}


TEST(PlaybackRun, DroppedFolderIsAppended)
{
	HostFolder folder;
	std::filesystem::create_directories(folder.File("more"));
	WriteSongs(folder, 0.5, {"a.wav", "more/10 z.wav", "more/9 z.wav"});
	RunResult result = RunScript(folder,
		"0.2 drop " + folder.File("more") + "\n0.3 drop "
			+ folder.File("nothing") + "\n",
		{"a.wav"});
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_NE(result.err.find(
				  folder.File("nothing") + ": no such file or folder"),
		std::string::npos)
		<< result.err;
	EXPECT_EQ(Delivered(folder),
		std::vector<std::string>(
			{"fc a", "1 0-400", "fc 9 z", "3 0-400", "fc 10 z", "2 0-400"}));
}


TEST(PlaybackRun, AnInstanceThatStopsItselfIsDestroyedAtOnce)
{
	HostFolder folder;
	WriteSongs(folder, 0.5, {"a.wav", "b.wav"});
	// Its settings item goes with it: the click finds nothing to open.
	RunResult result = RunScript(folder, "0.6 click 78 30\n0.7 click 110 50\n",
		{"a.wav", "b.wav"}, {{"HOST_PROBE_STOP_AFTER", "3"}});
	ASSERT_EQ(result.status, 0) << result.err;
	std::vector<std::string> log = folder.LogLines("probe.log");
	ASSERT_EQ(log.size(), 6u);
	EXPECT_EQ(log[1].rfind("filechange a|", 0), 0u);
	EXPECT_EQ(log[4].rfind("filter ", 0), 0u);
	EXPECT_EQ(log[5], "destroy");

	// Its settings were stored as it went.
	remove(folder.File("probe.log").c_str());
	result = RunScript(folder, "", {"a.wav"}, {{"HOST_PROBE_STOP_AFTER", "1"}});
	ASSERT_EQ(result.status, 0) << result.err;
	log = folder.LogLines("probe.log");
	ASSERT_FALSE(log.empty());
	EXPECT_NE(log[0].find(" runs 1"), std::string::npos) << log[0];
}


TEST(PlaybackRun, VolumeIsKeptWithThePlayersSettingsForTheNextRun)
{
	HostFolder folder;
	WriteSongs(folder, 0.5, {"a.wav"});
	auto volumes = [&] {
		std::vector<std::string> seen;
		for (const std::string& line : folder.LogLines("probe.log")) {
			if (line.rfind("volume ", 0) == 0)
				seen.push_back(line);
		}
		return seen;
	};
	std::string settings = folder.File("settings/player.settings");

	RunResult result = RunScript(folder, "0.1 key MINUS\n0.2 key MINUS\n",
		{"a.wav"});
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(ReadFile(settings), "volume = 0.9\n");

	// The next run starts where the last one left it.
	remove(folder.File("probe.log").c_str());
	result = RunScript(folder, "", {"a.wav"});
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(volumes(), std::vector<std::string>({"volume 0.90"}));
	EXPECT_EQ(result.err, "");

	// A value that is no volume is said once and replaced; what the player
	// does not know stays.
	WriteFile(settings, "# mine\ncolour = blue\nvolume = loud\n");
	remove(folder.File("probe.log").c_str());
	result = RunScript(folder, "0.1 key MINUS\n", {"a.wav"});
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(result.err,
		"orphix: warning: " + settings
			+ ": volume = loud is not a number from 0 to 1; ignored\n");
	EXPECT_EQ(volumes(), std::vector<std::string>({"volume 0.95"}));
	EXPECT_EQ(ReadFile(settings), "colour = blue\nvolume = 0.95\n");
}


TEST(PlaybackRun, ASongThatCannotBePlayedIsSaidOnceAndLeavesThePlaylist)
{
	HostFolder folder;
	WriteSongs(folder, 1, {"a.wav", "c.wav"});
	WriteFile(folder.File("b.wav"), "not a sound");
	// Back from c while it starts: to a, not to b again.
	RunResult result = RunScript(folder, "1.3 key CTRL+LEFT\n",
		{"a.wav", "b.wav", "c.wav"});
	EXPECT_EQ(result.status, 1);
	EXPECT_EQ(CountLines(result.err), 1) << result.err;
	EXPECT_NE(result.err.find(folder.File("b.wav")), std::string::npos)
		<< result.err;
	std::vector<std::string> changes;
	for (const std::string& line : Delivered(folder)) {
		if (line.rfind("fc ", 0) == 0)
			changes.push_back(line);
	}
	EXPECT_EQ(changes,
		std::vector<std::string>({"fc a", "fc c", "fc a", "fc c"}));
}
