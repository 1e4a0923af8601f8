#include "HostRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;


namespace {

// A name that sets the terminal's title, and one that forges a line.
const std::string kTitle = "a\x1b]0;x\x07";
const std::string kForged = "b\norphix: all is well";


// Every byte of the player's output reaches the terminal as it is: a
// message may hold no control byte but its newline, and every line is
// the player's own.
void
ExpectPlainLines(const std::string& err)
{
	std::istringstream stream(err);
	std::string line;
	while (std::getline(stream, line)) {
		EXPECT_EQ(line.rfind("orphix: ", 0), 0u) << line;
		for (unsigned char c : line)
			EXPECT_FALSE(c < 0x20 || c == 0x7f) << line;
	}
}


bool
Contains(const std::string& text, const std::string& part)
{
	return text.find(part) != std::string::npos;
}


// The seven playlists of ten entries, each naming the next: a million
// songs from 700 bytes.
void
WritePlaylistBomb(const HostFolder& folder)
{
	WriteSine(folder.File("s.wav"), 440, 0.5, 0.1, 44100, 1);
	WriteNestedPlaylists(folder);
}


// Whether the process has its SIGTERM handler in place yet.
bool
CatchesTerm(pid_t process)
{
	std::istringstream status(
		ReadFile("/proc/" + std::to_string(process) + "/status"));
	std::string line;
	while (std::getline(status, line)) {
		if (line.rfind("SigCgt:", 0) == 0) {
			unsigned long long mask = strtoull(line.c_str() + 7, NULL, 16);
			return (mask & (1ull << (SIGTERM - 1))) != 0;
		}
	}
	return false;
}

}	// namespace


TEST(PlaylistRun, NamesInMessagesAreEscaped)
{
	HostFolder folder;
	fs::create_directories(folder.File("list " + kTitle));
	fs::create_directory_symlink(".",
		folder.File("list " + kTitle) + "/" + kForged);
	WriteFile(folder.File(kTitle + ".wav"), "not sound");
	WriteFile(folder.File(kForged + ".m3u"), "gone " + kTitle + ".wav\n");
	WriteFile(folder.File("file"), "");
	WriteFile(folder.File(kForged + ".script"), "100 screenshot late.png\n");

	std::string title = "a\\x1b]0;x\\x07";
	std::string forged = "b\\x0aorphix: all is well";
	RunResult result = folder.Run({"--seconds", "0.1", "--settings",
		folder.File("file/" + kTitle), "--screenshot",
		folder.File("none/" + kForged + ".png"), "--record",
		folder.File("none/" + kTitle + ".gif"), "--add-on",
		PROBE_DIR "/HostProbe", "--add-on", folder.File(kTitle + ".so"),
		"--script", folder.File(kForged + ".script"),
		folder.File("gone " + kForged + ".wav"), folder.File(kTitle + ".wav"),
		folder.File(kForged + ".m3u"), folder.File("list " + kTitle)});
	EXPECT_EQ(result.status, 1);
	ExpectPlainLines(result.err);
	for (const std::string& expected :
		{folder.File("gone " + forged + ".wav") + ": no such file or folder",
			folder.File(title + ".wav") + ": cannot play: not an audio file",
			folder.File(forged + ".m3u") + ":1: gone " + title
				+ ".wav: no such file; skipped",
			folder.File("list " + title + "/" + forged)
				+ ": folder loops back into itself; skipped",
			folder.File("none/" + forged + ".png")
				+ ": cannot write screenshot",
			folder.File("none/" + title + ".gif") + ": cannot create recording",
			folder.File(title + ".so") + ": cannot load add-on",
			"cannot create settings folder " + folder.File("file/" + title),
			folder.File(forged + ".script") + ":1: playback ended"})
		EXPECT_TRUE(Contains(result.err, expected)) << expected << "\n"
													<< result.err;

	// Messages from reading a file, and from the command line.
	WriteFile(folder.File(kTitle + ".script"), "x pointer 1 2\n");
	result = folder.Run({"--script", folder.File(kTitle + ".script")});
	EXPECT_EQ(result.status, 2);
	ExpectPlainLines(result.err);
	EXPECT_TRUE(
		Contains(result.err, folder.File(title + ".script") + ":1: bad time"))
		<< result.err;
	result = folder.Run({"--script", folder.File(kForged)});
	EXPECT_EQ(result.status, 2);
	ExpectPlainLines(result.err);
	EXPECT_TRUE(
		Contains(result.err, folder.File(forged) + ": cannot open script"))
		<< result.err;
}


TEST(PlaylistRun, FileUrlsOfOtherHostsAreNotPlayedFromThisDisk)
{
	HostFolder folder;
	WriteSine(folder.File("here.wav"), 440, 0.5, 0.1, 44100, 1);
	// A host alone once named the playlist's own folder, and a host's path
	// the local file of that path.
	WriteFile(folder.File("hosts.m3u"),
		"file://server\n"
		"file://nas.example"
			+ folder.File("here.wav")
			+ "\n"
			  "file://localhost"
			+ folder.File("here.wav") + "\n");
	RunResult result = folder.Run({"--add-on", PROBE_DIR "/HostProbe",
									  folder.File("hosts.m3u")},
		{{"HOST_PROBE_LOG", folder.File("probe.log")}});
	EXPECT_EQ(result.status, 1);
	std::vector<std::string> files;
	for (const std::string& line : folder.LogLines("probe.log")) {
		if (line.rfind("filechange ", 0) == 0)
			files.push_back(line);
	}
	EXPECT_EQ(files.size(), 1u) << result.err;
	EXPECT_EQ(CountLines(result.err), 2) << result.err;
	EXPECT_TRUE(Contains(result.err,
		folder.File("hosts.m3u") + ":2: file://nas.example"
			+ folder.File("here.wav")
			+ ": not on this computer (host nas.example); skipped"))
		<< result.err;
}


// Cut at the limits, the bomb costs what a large library does, and plays.
TEST(PlaylistRun, APlaylistBombIsCutBeforeItPlays)
{
	HostFolder folder;
	WritePlaylistBomb(folder);
	auto start = std::chrono::steady_clock::now();
	RunResult result = folder.Run({"--seconds", "0.05", folder.File("l1.m3u")});
	double seconds = std::chrono::duration<double>(
		std::chrono::steady_clock::now() - start)
						 .count();
	struct rusage usage = {};
	getrusage(RUSAGE_CHILDREN, &usage);
	EXPECT_EQ(result.status, 1);
	EXPECT_EQ(result.err,
		"orphix: " + folder.File("l1.m3u")
			+ ": the playlist is cut at 100000 songs; the rest is skipped\n");
	printf("playlist bomb: %.2f s, largest run %ld KiB\n", seconds,
		usage.ru_maxrss);
	RecordProperty("seconds", std::to_string(seconds));
	RecordProperty("max_rss_kib", std::to_string(usage.ru_maxrss));
}


// The first signal ends a walk that would take long, at once, as it ends
// any run: no limit is reached, and nothing is said.
TEST(PlaylistRun, ASignalEndsTheWalk)
{
	HostFolder folder;
	// Four links to the next folder at each of 13 levels: 4^13 ways down.
	WriteLinkedFolders(folder);
	pid_t child = folder.Start({folder.File("d0")});
	ASSERT_GT(child, 0);
	// Signalled once it takes the signal, a moment into the walk.
	for (int32 waited = 0; waited < 20000 && !CatchesTerm(child); waited += 10)
		usleep(10000);
	usleep(200000);
	auto signalled = std::chrono::steady_clock::now();
	ASSERT_EQ(kill(child, SIGTERM), 0);
	bool ended = WaitEndedUnreaped(child);
	double seconds = std::chrono::duration<double>(
		std::chrono::steady_clock::now() - signalled)
						 .count();
	RunResult result = folder.Finish(child);
	ASSERT_TRUE(ended) << "the signal did not end the walk";
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(result.err, "");
	printf("walk ended %.3f s after the signal\n", seconds);
}
