/*
 * Runs the whole player as a process of its own and judges it from outside: by its exit status,
 * its lines on standard error, the files it writes and the log in which the HostProbe add-on notes
 * the calls it gets. A test puts songs and scripts into a HostFolder, calls Run, or Start and
 * Finish where it must act while the player is alive, and then reads probe.log. The log grows from
 * run to run in the same folder, so a test that wants one run's lines removes it first. Status 2
 * marks a command line or script that was refused, 1 a run in which something failed.
 */
#include "HostRun.h"

#include <BarLayout.h>

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>


namespace {

const std::string kProbe = PROBE_DIR "/HostProbe";

// Returns a map so that a test can add further settings for the probe, such as
// HOST_PROBE_NO_STORE, before it starts the run.
std::map<std::string, std::string>
LogTo(const HostFolder& folder)
{
	return {{"HOST_PROBE_LOG", folder.File("probe.log")}};
}


// The magnitudes of a "filter" line, after its colon.
std::vector<int32>
Magnitudes(const std::string& line)
{
	// Reading stops at the first word that is no number. A line without a colon is read from its
	// beginning, as npos + 1 wraps to 0, and a "filter" line then gives no values.
	std::vector<int32> values;
	std::istringstream stream(line.substr(line.find(':') + 1));
	int32 value;
	while (stream >> value)
		values.push_back(value);
	return values;
}


int32
CountPrefix(const std::vector<std::string>& lines, const std::string& prefix)
{
	// Searching backwards from position 0 can match at the start of the line alone, which makes
	// rfind a test for a prefix.
	return (int32)std::count_if(lines.begin(), lines.end(),
		[&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

}	// namespace


TEST(PlayerRun, BrokenAddOnsAreReportedAndTheOthersStillRun)
{
	HostFolder folder;
	WriteFile(folder.File("notes.txt"), "not a library\n");
	struct Case {
		std::string path;
		const char* reason;
	} cases[] = {
		{PROBE_DIR "/bad/BadMagic", "bad descriptor magic"},
		{PROBE_DIR "/bad/BadVersion", "unsupported descriptor version 2"},
		{PROBE_DIR "/bad/NotVisual", "not a visual plug-in"},
		{PROBE_DIR "/bad/NoEntry", "not an add-on: no get_plugin_list"},
		{PROBE_DIR "/bad/BadOps",
			"HostProbe: unsupported callback table version 9 (expected 3)"},
		{folder.File("notes.txt"), "not an add-on library"},
		{folder.File("missing"), "cannot load add-on"},
	};
	// The working probe is put after the seven bad ones, so it is reached only if a failure does
	// not end the loading.
	std::vector<std::string> arguments = {"--seconds", "0.1"};
	for (const Case& c : cases) {
		arguments.push_back("--add-on");
		arguments.push_back(c.path);
	}
	arguments.push_back("--add-on");
	arguments.push_back(kProbe);

	RunResult result = folder.Run(arguments, LogTo(folder));
	EXPECT_EQ(result.status, 1);
	// One line for each bad add-on, and so none for the good one.
	EXPECT_EQ(CountLines(result.err), (int32)std::size(cases)) << result.err;
	for (const Case& c : cases) {
		EXPECT_NE(result.err.find("orphix: " + c.path + ": " + c.reason),
			std::string::npos)
			<< c.path << "\n"
			<< result.err;
	}
	// The refused instance was ended at once; the good one played.
	std::vector<std::string> log = folder.LogLines("probe.log");
	// Checked first, as log[2] is read below. BadOps is the one bad add-on that shows up in the
	// log: its callback table is refused after it was instantiated, so a destroy has to follow.
	// The good probe's lines start after that pair.
	ASSERT_GE(log.size(), 3u);
	EXPECT_EQ(log[0].rfind("instantiate BadOps ", 0), 0u) << log[0];
	EXPECT_EQ(log[1], "destroy");
	EXPECT_EQ(log[2].rfind("instantiate HostProbe ", 0), 0u) << log[2];
	EXPECT_GT(CountPrefix(log, "filter "), 0);
	EXPECT_EQ(log.back(), "destroy");
}


TEST(PlayerRun, CallbacksComeInTheContractsOrder)
{
	HostFolder folder;
	WriteSine(folder.File("a.wav"), 440, 0.5, 0.5, 44100, 2);
	WriteSine(folder.File("b.wav"), 440, 0.5, 0.25, 44100, 2);
	RunResult result = folder.Run({"--add-on", kProbe, "--buffer", "1000",
									  folder.File("a.wav"),
									  folder.File("b.wav")},
		LogTo(folder));
	ASSERT_EQ(result.status, 0) << result.err;

	// instantiate, then per file a FileChange and its buffers, then destroy.
	std::vector<std::string> log = folder.LogLines("probe.log");
	ASSERT_GE(log.size(), 4u);
	EXPECT_EQ(log.front().rfind("instantiate HostProbe ", 0), 0u)
		<< log.front();
	EXPECT_EQ(log.back(), "destroy");
	std::vector<std::string> shape;
	// Reduces the log to its outline: the first word of a line, with the frame count for a buffer.
	// Neighbouring full buffers fold into one entry, and so do silent ones. Other entries are kept
	// even when repeated, so a second FileChange or short buffer in a row would show.
	for (const std::string& line : log) {
		std::string word = line.substr(0, line.find(' '));
		if (word == "filter")
			word += " " + line.substr(7, line.find(' ', 7) - 7);
		// Silent buffers are "filter" lines as well, so this has to come after the word was
		// formed, to replace it.
		if (line.find(" silent :") != std::string::npos)
			word = "silence";
		if (shape.empty() || shape.back() != word
			|| (word != "filter 1000" && word != "silence"))
			shape.push_back(word);
	}
	// 22050 frames: 22 of 1000 and one of 50; 11025: 11 and one of 25; then
	// silence while the bars fall.
	std::vector<std::string> expected = {"instantiate", "filechange",
		"filter 1000", "filter 50", "filechange", "filter 1000", "filter 25",
		"silence", "destroy"};
	EXPECT_EQ(shape, expected);
	// The prefix also matches the silent buffers, which are 1000 frames long too. Their number is
	// counted from the log and added to the 33 full buffers of the two songs.
	EXPECT_EQ(CountPrefix(log, "filter 1000"),
		22 + 11
			+ (int32)std::count_if(log.begin(), log.end(),
				[](const std::string& line) {
					return line.find(" silent :") != std::string::npos;
				}));
}


TEST(PlayerRun, FileChangeNamesAndAnUnreadableFile)
{
	HostFolder folder;
	WriteSine(folder.File("tagged.wav"), 440, 0.5, 0.1, 44100, 2, "Sine",
		"Probe Band");
	WriteSine(folder.File("title only.wav"), 440, 0.5, 0.1, 22050, 1, "Alone");
	// Without tags the name comes from the file, less its last suffix: "plain.take.wav" becomes
	// "plain.take".
	WriteSine(folder.File("plain.take.wav"), 440, 0.5, 0.1, 48000, 6);
	WriteFile(folder.File("broken.wav"), "RIFF, but nothing else");
	RunResult result = folder.Run({"--add-on", kProbe,
									  folder.File("tagged.wav"),
									  folder.File("broken.wav"),
									  folder.File("title only.wav"),
									  folder.File("plain.take.wav")},
		LogTo(folder));
	// The broken file fails the run but does not end it: the two songs after it still get their
	// FileChange.
	EXPECT_EQ(result.status, 1);
	EXPECT_EQ(CountLines(result.err), 1) << result.err;
	EXPECT_NE(result.err.find(folder.File("broken.wav") + ": cannot play"),
		std::string::npos)
		<< result.err;

	std::vector<std::string> changes;
	for (const std::string& line : folder.LogLines("probe.log")) {
		if (line.rfind("filechange ", 0) == 0)
			changes.push_back(line.substr(11));
	}
	// With both tags the name is "artist - title", with a title alone just that. The path follows
	// the bar. The broken file has no entry, as it never became the current song.
	std::vector<std::string> expected = {"Probe Band - Sine|"
			+ folder.File("tagged.wav"),
		"Alone|" + folder.File("title only.wav"),
		"plain.take|" + folder.File("plain.take.wav")};
	EXPECT_EQ(changes, expected);
}


TEST(PlayerRun, BadSongsAreOneLineEachAndTheRestPlays)
{
	HostFolder folder;
	// The title is carried over by the conversions, so the three songs that play are all announced
	// as "Tone".
	WriteSine(folder.File("source.wav"), 440, 0.5, 2.0, 44100, 2, "Tone");
	ASSERT_TRUE(
		Ffmpeg({"-i", folder.File("source.wav"), folder.File("a.mp3")}));
	ASSERT_TRUE(
		Ffmpeg({"-i", folder.File("source.wav"), folder.File("c.flac")}));
	ASSERT_TRUE(
		Ffmpeg({"-i", folder.File("source.wav"), folder.File("d.m4a")}));
	// Bytes without the structure of a sound file, yet the same in each run, so the outcome does
	// not hang on chance. The cast keeps bits 13 to 20 of the product.
	std::string noise(20000, '\0');
	for (size_t i = 0; i < noise.size(); i++)
		noise[i] = (char)(i * 2654435761u >> 13);
	WriteFile(folder.File("b.mp3"), noise);
	std::string flac = ReadFile(folder.File("c.flac"));
	// Without its last quarter, the song of 2 s breaks off near 1.5 s, which the message gives in
	// whole seconds as 0:01. Its beginning still plays, so unlike b.mp3 it gets a FileChange.
	WriteFile(folder.File("c.flac"), flac.substr(0, flac.size() * 3 / 4));

	RunResult result = folder.Run({"--add-on", kProbe, folder.File("a.mp3"),
									  folder.File("b.mp3"),
									  folder.File("c.flac"),
									  folder.File("d.m4a")},
		LogTo(folder));
	EXPECT_EQ(result.status, 1);
	EXPECT_EQ(CountLines(result.err), 2) << result.err;
	EXPECT_NE(result.err.find("orphix: " + folder.File("b.mp3")
				  + ": cannot play: not an audio file\n"),
		std::string::npos)
		<< result.err;
	EXPECT_NE(result.err.find(
				  "orphix: " + folder.File("c.flac") + ": damaged at 0:01\n"),
		std::string::npos)
		<< result.err;
	std::vector<std::string> changes;
	for (const std::string& line : folder.LogLines("probe.log")) {
		if (line.rfind("filechange ", 0) == 0)
			changes.push_back(line.substr(11));
	}
	std::vector<std::string> expected = {"Tone|" + folder.File("a.mp3"),
		"Tone|" + folder.File("c.flac"), "Tone|" + folder.File("d.m4a")};
	EXPECT_EQ(changes, expected);
}


TEST(PlayerRun, DemoWhenNoFilesAreGiven)
{
	HostFolder folder;
	RunResult result = folder.Run({"--add-on", kProbe, "--seconds", "0.05"},
		LogTo(folder));
	ASSERT_EQ(result.status, 0) << result.err;
	std::vector<std::string> log = folder.LogLines("probe.log");
	ASSERT_GE(log.size(), 2u);
	// The demo has no file, so nothing follows the bar. The line before this one is the
	// instantiation.
	EXPECT_EQ(log[1], "filechange Orphix Demo|");
}


TEST(PlayerRun, SineLandsInItsBinAndOtherBuffersGetZeros)
{
	HostFolder folder;
	// Bin 40 of a 512-point transform at 44.1 kHz, and bin 40 at 8 kHz.
	const int32 kBin = 40;
	for (int32 rate : {44100, 8000}) {
		std::string file = folder.File("sine" + std::to_string(rate) + ".wav");
		// Bin n of the transform is centred on n * rate / 512 Hz, so bin 40 is 3445.3 Hz at 44100
		// and 625 Hz at 8000. With the tone in the middle of the bin, the peak cannot fall to a
		// neighbour.
		WriteSine(file, kBin * rate / 512.0, 0.5, 1.0, rate, 2);
		// Otherwise the lines of the first rate would be checked again with the second.
		remove(folder.File("probe.log").c_str());
		RunResult result = folder.Run({"--add-on", kProbe, file},
			LogTo(folder));
		ASSERT_EQ(result.status, 0) << result.err;

		int32 checked = 0;
		for (const std::string& line : folder.LogLines("probe.log")) {
			// The bars falling after the song are no part of it.
			if (line.rfind("filter ", 0) != 0
				|| line.find(" silent :") != std::string::npos)
				continue;
			EXPECT_NE(line.find(" shared 1 foreign 0 "), std::string::npos)
				<< line.substr(0, 40);
			std::vector<int32> values = Magnitudes(line);
			ASSERT_EQ(values.size(), 256u);
			// The song's last buffer is shorter, 68 frames at 44100 and 832 at 8000. It must have
			// its 256 values, but where its peak lies is not checked.
			if (line.rfind("filter 1024 ", 0) != 0)
				continue;
			int32 peak = std::max_element(values.begin(), values.end())
				- values.begin();
			EXPECT_EQ(peak, kBin) << "rate " << rate;
			for (int32 bin = 0; bin < 256; bin++) {
				// A tone cut to a finite stretch spreads into the bins beside its own, so 37 to 43
				// are left out of the comparison.
				if (std::abs(bin - kBin) > 3) {
					EXPECT_LT(values[bin], values[kBin] / 4) << "bin " << bin;
				}
			}
			checked++;
		}
		// One second at 8000 holds 7 full buffers (7 * 1024 = 7168), so the bound is low. Without
		// it the test would pass even if no line had been checked.
		EXPECT_GT(checked, 3) << "rate " << rate;
	}
}


TEST(PlayerRun, LevelsStartAfreshWithEachSongOrStayFixed)
{
	HostFolder folder;
	std::string loud = folder.File("loud.wav");
	std::string quiet = folder.File("quiet.wav");
	WriteSine(loud, 40 * 44100 / 512.0, 0.9, 1.0, 44100, 2);
	WriteSine(quiet, 40 * 44100 / 512.0, 0.01, 1.0, 44100, 2);
	// Each song's buffers' magnitudes.
	auto play = [&](std::vector<std::string> arguments) {
		remove(folder.File("probe.log").c_str());
		arguments.insert(arguments.begin(), {"--add-on", kProbe});
		RunResult result = folder.Run(arguments, LogTo(folder));
		EXPECT_EQ(result.status, 0) << result.err;
		// Indexed by song, buffer and bin. A FileChange opens a new song, and buffers before the
		// first one are passed over. The silent buffers at the end of a run go to its last song.
		std::vector<std::vector<std::vector<int32>>> songs;
		for (const std::string& line : folder.LogLines("probe.log")) {
			if (line.rfind("filechange ", 0) == 0)
				songs.emplace_back();
			else if (line.rfind("filter ", 0) == 0 && !songs.empty())
				songs.back().push_back(Magnitudes(line));
		}
		return songs;
	};

	// What the loud song taught the levels is gone when the quiet one starts.
	auto both = play({loud, quiet});
	auto alone = play({quiet});
	ASSERT_EQ(both.size(), 2u);
	ASSERT_EQ(alone.size(), 1u);
	// The quiet song is the last of both runs, so the silence after it is part of both sides and
	// they can be compared whole, buffer by buffer.
	EXPECT_EQ(both[1], alone[0]);

	// Fixed levels: an amplitude of 0.01 (-40 dB) in bin 40, bar 15 of five
	// bins, is (-40 + 10 log10(40) + 51) / 3 = 9.0 level units.
	auto fixed = play({"--levels", "fixed", loud, quiet});
	ASSERT_EQ(fixed.size(), 2u);
	// Must come before the next check, which reads buffer 5 of the second song.
	ASSERT_GT(fixed[1].size(), 5u);
	EXPECT_NEAR(fixed[1][5][40], 9.0 * BarLayout::LevelDivisor(15) / 5, 100);
	// The same song with levels that adapt gives other values, so the option did make a
	// difference.
	EXPECT_NE(fixed[1], alone[0]);
}


TEST(PlayerRun, PreferencesSurviveARestartAndADamagedFile)
{
	HostFolder folder;
	std::string settings = folder.File("prefs");
	std::vector<std::string> arguments = {"--add-on", kProbe, "--settings",
		settings, "--seconds", "0.05"};
	// Keeps what stands from " retrieve " on: whether a record was found, and the number of runs
	// it held. A line without that word would make substr throw.
	auto instantiations = [&]() {
		std::vector<std::string> found;
		for (const std::string& line : folder.LogLines("probe.log")) {
			if (line.rfind("instantiate ", 0) == 0)
				found.push_back(line.substr(line.find(" retrieve ")));
		}
		return found;
	};

	// The probe counts its runs in its record.
	for (int32 run = 0; run < 2; run++)
		ASSERT_EQ(folder.Run(arguments, LogTo(folder)).status, 0);
	// The first run finds no record and stores one with a count of 1, which the second reads back.
	// Both lines are there because the log was not removed between the runs.
	std::vector<std::string> expected = {" retrieve failed runs none",
		" retrieve ok runs 1"};
	EXPECT_EQ(instantiations(), expected);

	// A damaged file: one warning, an empty record, and the file kept
	// until the add-on stores again.
	std::string file = settings + "/HostProbe.msg";
	WriteFile(file, "garbage that is no message");
	remove(folder.File("probe.log").c_str());
	std::map<std::string, std::string> environment = LogTo(folder);
	// Keeps the probe from storing, so if the damaged file changed in this run, the player itself
	// would have done it.
	environment["HOST_PROBE_NO_STORE"] = "1";
	RunResult result = folder.Run(arguments, environment);
	EXPECT_EQ(result.status, 0);
	EXPECT_EQ(CountLines(result.err), 1) << result.err;
	EXPECT_NE(result.err.find("warning: damaged settings file " + file),
		std::string::npos)
		<< result.err;
	EXPECT_EQ(ReadFile(file), "garbage that is no message");

	// The next store replaces it.
	for (int32 run = 0; run < 2; run++)
		ASSERT_EQ(folder.Run(arguments, LogTo(folder)).status, 0);
	// The first entry is from the damaged run above, as the log was kept. The next run still finds
	// the garbage and stores a record over it, and the last one reads that record.
	expected = {" retrieve failed runs none", " retrieve failed runs none",
		" retrieve ok runs 1"};
	EXPECT_EQ(instantiations(), expected);
}


TEST(PlayerRun, SettingsThatCannotBeStoredFailTheRun)
{
	HostFolder folder;
	// A plain file where a parent folder is needed makes creation fail for root as well, whom
	// missing write permission would not stop.
	WriteFile(folder.File("file"), "x");
	RunResult result = folder.Run({"--add-on", kProbe, "--settings",
		folder.File("file/settings"), "--seconds", "0.05"});
	EXPECT_EQ(result.status, 1);
	EXPECT_NE(result.err.find("cannot create settings folder "
				  + folder.File("file/settings")),
		std::string::npos)
		<< result.err;

	// What a killed store left is gone once a run has started, stored or not.
	std::string settings = folder.File("settings");
	// The folder that a run without --settings uses, made beforehand so that the leftover file can
	// be put into it.
	mkdir(settings.c_str(), 0700);
	WriteFile(settings + "/HostProbe.msg.k1LLed", "");
	std::map<std::string, std::string> environment;
	// With no store in this run, the leftover has to go by the start of the run itself.
	environment["HOST_PROBE_NO_STORE"] = "1";
	result = folder.Run({"--add-on", kProbe, "--seconds", "0.05"}, environment);
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_NE(access((settings + "/HostProbe.msg.k1LLed").c_str(), F_OK), 0);
}


// Stopped from outside, a headless run ends as File/Quit does: the add-ons
// store their settings and the recording is a whole file.
TEST(PlayerRun, TerminationSignalsEndTheRunWithEverythingKept)
{
	for (int signal : {SIGTERM, SIGINT}) {
		SCOPED_TRACE(strsignal(signal));
		HostFolder folder;
		std::map<std::string, std::string> environment = LogTo(folder);
		// Holds up each buffer by 3 ms, so the 861 of the demo take over 2.5 s and a signal sent
		// after the first few comes well before the end.
		environment["HOST_PROBE_FILTER_PAUSE_US"] = "3000";
		pid_t child = folder.Start({"--add-on", kProbe, "--record", "run.gif"},
			environment);
		ASSERT_GT(child, 0);
		auto filtered = [&] {
			return CountPrefix(folder.LogLines("probe.log"), "filter ");
		};
		// Looks every 10 ms, for about 20 s at most. Waiting for logged buffers rather than a
		// fixed time makes sure that the signal meets a run that is playing, on a slow machine
		// too.
		for (int32 waited = 0; filtered() < 5 && waited < 20000; waited += 10)
			usleep(10000);
		ASSERT_GE(filtered(), 5) << "the run did not start";
		ASSERT_EQ(kill(child, signal), 0);
		// Reaped only by Finish; a run that does not stop is killed.
		bool ended = WaitEndedUnreaped(child);
		// Comes before the assertion, which would leave the test and the child with it.
		RunResult result = folder.Finish(child);
		ASSERT_TRUE(ended) << "the signal did not end the run";

		EXPECT_EQ(result.status, 0) << result.err;
		EXPECT_EQ(CountLines(result.err), 0) << result.err;
		std::vector<std::string> lines = folder.LogLines("probe.log");
		ASSERT_FALSE(lines.empty());
		EXPECT_EQ(lines.back(), "destroy");
		// The whole demo is 861 buffers; the signal ended it well before.
		EXPECT_LT(CountPrefix(lines, "filter "), 800);
		// The probe's record, which shows that its settings were stored on the way out.
		EXPECT_NE(ReadFile(folder.File("settings/HostProbe.msg")), "");

		int error = 0;
		GifFileType* gif = DGifOpenFileName(folder.File("run.gif").c_str(),
			&error);
		ASSERT_NE(gif, nullptr);
		// Slurp reads up to the mark that ends a GIF, so a recording that was cut off fails here.
		EXPECT_EQ(DGifSlurp(gif), GIF_OK);
		EXPECT_GT(gif->ImageCount, 0);
		DGifCloseFile(gif, &error);
	}
}


TEST(PlayerRun, ScriptErrorsStopTheRunBeforeItPlays)
{
	HostFolder folder;
	struct Case {
		const char* text;
		const char* message;
	} cases[] = {
		{"0.5 pointer 10 10\n1.0 jump 3 4\n", "script:2: bad word 'jump'"},
		{"# comment\n\nsoon click 1 2\n", "script:3: bad time 'soon'"},
		{"1 click 1 y\n", "script:1: bad word 'y'"},
		{"1 quit now\n", "script:1: bad word 'now'"},
		{"1 screenshot\n", "script:1: 'screenshot' needs a file name"},
	};
	for (const Case& c : cases) {
		WriteFile(folder.File("script"), c.text);
		RunResult result = folder.Run({"--add-on", kProbe, "--script",
										  "script"},
			LogTo(folder));
		EXPECT_EQ(result.status, 2) << c.text;
		EXPECT_EQ(CountLines(result.err), 1) << result.err;
		EXPECT_NE(result.err.find(std::string("orphix: ") + c.message + "\n"),
			std::string::npos)
			<< result.err;
		EXPECT_TRUE(folder.LogLines("probe.log").empty()) << c.text;
	}
}


TEST(PlayerRun, BadCommandLinesExitWithUsageStatus)
{
	HostFolder folder;
	// A value may follow its option as the next word or after "=", and the cases hold both forms.
	struct Case {
		std::vector<std::string> arguments;
		const char* message;
	} cases[] = {
		{{"--buffer", "0"}, "bad value '0' for --buffer"},
		{{"--buffer", "12x"}, "bad value '12x' for --buffer"},
		{{"--screen", "640"}, "bad value '640' for --screen"},
		{{"--screen=10x10"}, "bad value '10x10' for --screen"},
		{{"--pointer", "3;4"}, "bad value '3;4' for --pointer"},
		{{"--seconds", "-1"}, "bad value '-1' for --seconds"},
		{{"--scale", "x2"}, "bad value 'x2' for --scale"},
		{{"--volume", "3"}, "unknown option '--volume'"},
		{{"--script"}, "option --script needs a value"},
		{{"--list=yes"}, "option --list takes no value"},
		{{"--script", "nowhere.script"}, "nowhere.script: cannot open script"},
		{{"--script", "."}, ".: cannot read script: is a folder"},
		{{"--record", "."}, "bad value '.' for --record: is a folder"},
	};
	for (const Case& c : cases) {
		RunResult result = folder.Run(c.arguments);
		EXPECT_EQ(result.status, 2) << c.message;
		// The message stands alone, with no usage text after it.
		EXPECT_EQ(CountLines(result.err), 1) << result.err;
		EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
	}
	// Help that was asked for goes to standard output with status 0, unlike the errors above.
	RunResult help = folder.Run({"--help"});
	EXPECT_EQ(help.status, 0);
	EXPECT_NE(help.out.find("usage: orphix"), std::string::npos);
}


TEST(PlayerRun, ListShowsEachAddOnWithoutPlaying)
{
	HostFolder folder;
	RunResult result = folder.Run({"--list", "--add-on", kProbe},
		LogTo(folder));
	EXPECT_EQ(result.status, 0) << result.err;
	// Tabs separate the fields, with the path as the last.
	EXPECT_EQ(result.out,
		"HostProbe\tversion 7\tflags 0x00000004\t" + kProbe + "\n");
	// No callback was made: an instantiation would have left a line.
	EXPECT_TRUE(folder.LogLines("probe.log").empty());
}


// The host alone, for measuring it: no add-on loaded, none listed, no error.
TEST(PlayerRun, NoAddOnAtAllPlaysAndListsNothing)
{
	HostFolder folder;
	RunResult played = folder.Run({"--add-on", "none", "--seconds", "1"});
	EXPECT_EQ(played.status, 0) << played.err;
	EXPECT_EQ(CountLines(played.err), 0) << played.err;
	RunResult listed = folder.Run({"--list", "--add-on", "none"});
	EXPECT_EQ(listed.status, 0) << listed.err;
	EXPECT_EQ(listed.out, "");
}


TEST(PlayerRun, ScreenshotsAndRecording)
{
	HostFolder folder;
	// The times need not rise from line to line: 0.2 after 0.5 is accepted. The third line lies
	// beyond the one second played.
	WriteFile(folder.File("script"),
		"0.5 screenshot mid.png\n"
		"0.2 pointer 100 100\n"
		"5 screenshot late.png\n");
	RunResult result = folder.Run({"--add-on", kProbe, "--seconds", "1",
									  "--screen", "320x200", "--script",
									  "script", "--screenshot", "end.png",
									  "--record", "run.gif"},
		LogTo(folder));
	// A screenshot whose time never came is reported, but does not fail the run.
	EXPECT_EQ(result.status, 0) << result.err;
	// The one that playback never reached is named.
	EXPECT_NE(result.err.find("script:3: playback ended at 1.00 s"),
		std::string::npos)
		<< result.err;

	for (const char* name : {"mid.png", "end.png"}) {
		std::string png = ReadFile(folder.File(name));
		// The 8 bytes of the signature, 4 of length and 4 of type put the width at 16 and the
		// height at 20, so 24 bytes are needed for the reads below.
		ASSERT_GT(png.size(), 24u) << name;
		// Byte 0 of a PNG is no letter; the name starts at byte 1.
		EXPECT_EQ(png.substr(1, 3), "PNG") << name;
		// Width and height of the header, big-endian.
		auto word = [&](size_t at) {
			// The inner cast matters where char is signed: a byte above 127 would otherwise fill
			// the higher bits with ones. The width 320 is stored as 0, 0, 1, 64, which gives 256 +
			// 64.
			return (uint32)(uint8)png[at] << 24
				| (uint32)(uint8)png[at + 1] << 16
				| (uint32)(uint8)png[at + 2] << 8 | (uint8)png[at + 3];
		};
		EXPECT_EQ(word(16), 320u) << name;
		EXPECT_EQ(word(20), 200u) << name;
	}
	EXPECT_FALSE(ReadFile(folder.File("late.png")).size());

	int error = 0;
	GifFileType* gif = DGifOpenFileName(folder.File("run.gif").c_str(), &error);
	ASSERT_NE(gif, nullptr);
	ASSERT_EQ(DGifSlurp(gif), GIF_OK);
	EXPECT_EQ(gif->SWidth, 320);
	EXPECT_EQ(gif->SHeight, 200);
	int32 delay = 0;
	for (int32 i = 0; i < gif->ImageCount; i++) {
		GraphicsControlBlock control;
		// The delay is kept in a block that belongs to the image. Slurp must have read the file
		// before it can be asked for.
		ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
		delay += control.DelayTime;
	}
	// 25 frames of 4 centiseconds for one second of audio.
	EXPECT_EQ(delay, 100);
	DGifCloseFile(gif, &error);
}


// --scale enlarges the pictures of the virtual screen, which keeps its size.
TEST(PlayerRun, ScaledPicturesOfTheVirtualScreen)
{
	HostFolder folder;
	RunResult result = folder.Run({"--add-on", kProbe, "--seconds", "0.2",
									  "--screen", "320x200", "--scale", "2",
									  "--screenshot", "end.png", "--record",
									  "run.gif"},
		LogTo(folder));
	EXPECT_EQ(result.status, 0) << result.err;
	std::string png = ReadFile(folder.File("end.png"));
	ASSERT_GT(png.size(), 24u);
	auto word = [&](size_t at) {
		return (uint32)(uint8)png[at] << 24 | (uint32)(uint8)png[at + 1] << 16
			| (uint32)(uint8)png[at + 2] << 8 | (uint8)png[at + 3];
	};
	// Twice the 320 by 200 of --screen; the recording below grows by the same factor.
	EXPECT_EQ(word(16), 640u);
	EXPECT_EQ(word(20), 400u);
	int error = 0;
	GifFileType* gif = DGifOpenFileName(folder.File("run.gif").c_str(), &error);
	ASSERT_NE(gif, nullptr);
	EXPECT_EQ(gif->SWidth, 640);
	EXPECT_EQ(gif->SHeight, 400);
	DGifCloseFile(gif, &error);
}


TEST(PlayerRun, SettingsPanelOpensFromThePluginsMenu)
{
	HostFolder folder;
	// "Plugins" is the bar's second item; its one item sits below it.
	WriteFile(folder.File("script"),
		"0.1 click 78 30\n"
		"0.2 click 110 50\n"
		"0.3 screenshot open.png\n");
	RunResult result = folder.Run({"--add-on", kProbe, "--seconds", "0.4",
									  "--script", "script"},
		LogTo(folder));
	EXPECT_EQ(result.status, 0) << result.err;
	std::vector<std::string> log = folder.LogLines("probe.log");
	// The second click can hit the item only if the first one opened the menu, so one call proves
	// both.
	EXPECT_EQ(CountPrefix(log, "configure"), 1);
	EXPECT_EQ(log.back(), "destroy");
}


TEST(PlayerRun, QuitFromTheFileMenuOrTheScriptEndsTheRunEarly)
{
	HostFolder folder;
	struct Case {
		const char* script;
		double seconds;
	} cases[] = {
		// "File" is the bar's first item, "Quit" its last, below Open…,
		// Add Folder…, Playlist and a separator.
		{"0.5 click 34 30\n1.0 click 50 108\n", 1.0},
		{"2 quit\n", 2.0},
	};
	for (const Case& c : cases) {
		WriteFile(folder.File("script"), c.script);
		// Otherwise the buffers of the first case would be counted with those of the second.
		remove(folder.File("probe.log").c_str());
		RunResult result = folder.Run({"--add-on", kProbe, "--script",
										  "script"},
			LogTo(folder));
		EXPECT_EQ(result.status, 0) << result.err;
		std::vector<std::string> log = folder.LogLines("probe.log");
		int32 buffers = CountPrefix(log, "filter ");
		// A buffer is 1024 frames at 44100 a second: 1.0 s is 43.07 buffers and 2.0 s is 86.13.
		// The margin of 1.5 takes in the part of a buffer and one that was already under way.
		EXPECT_NEAR(buffers, c.seconds * 44100 / 1024, 1.5) << c.script;
		ASSERT_FALSE(log.empty());
		EXPECT_EQ(log.back(), "destroy");
	}
}


namespace {

// The names in a folder that start with this.
std::vector<std::string>
NamesStarting(const std::string& folder, const std::string& start)
{
	std::vector<std::string> names;
	// A folder that cannot be opened gives an empty list, just as one without a match does.
	if (DIR* dir = opendir(folder.c_str())) {
		while (struct dirent* entry = readdir(dir)) {
			if (strncmp(entry->d_name, start.c_str(), start.size()) == 0)
				names.push_back(entry->d_name);
		}
		closedir(dir);
	}
	// readdir promises no order, and the lists are compared whole.
	std::sort(names.begin(), names.end());
	return names;
}

}	// namespace


// A recording killed with SIGKILL leaves its temporary file, which the next
// recording of that name removes; one that another player is still writing
// stays, and that player ends its recording as it would have.
TEST(PlayerRun, KilledRecordingsLeaveNothingForGood)
{
	HostFolder folder;
	HostFolder other;
	// A full path, so that the player started from the other folder records to the same name.
	const std::string gif = folder.File("run.gif");
	std::map<std::string, std::string> slow = LogTo(folder);
	// Some 17 s for the whole demo: ended by a signal long before.
	slow["HOST_PROBE_FILTER_PAUSE_US"] = "20000";
	auto temporaries = [&] {
		// Whatever starts with the recording's name, less the finished recording itself, is taken
		// for a temporary file.
		std::vector<std::string> names = NamesStarting(folder.Path(),
			"run.gif");
		names.erase(std::remove(names.begin(), names.end(), "run.gif"),
			names.end());
		return names;
	};
	// Returns as soon as a temporary file is there, or after about 20 s without one. The caller
	// has to check which it was.
	auto startSlow = [&] {
		pid_t child = folder.Start({"--add-on", kProbe, "--record", gif}, slow);
		for (int32 waited = 0; temporaries().empty() && waited < 20000;
			 waited += 10)
			usleep(10000);
		return child;
	};

	pid_t writing = startSlow();
	ASSERT_GT(writing, 0);
	ASSERT_EQ(temporaries().size(), 1u) << "the recording did not start";
	std::vector<std::string> first = temporaries();
	RunResult quick = other.Run(
		{"--add-on", kProbe, "--seconds", "0.5", "--record", gif});
	EXPECT_EQ(quick.status, 0) << quick.err;
	// Compared by name, not by number: the quick run must neither remove the file still being
	// written nor leave one of its own.
	EXPECT_EQ(temporaries(), first);
	ASSERT_EQ(kill(writing, SIGTERM), 0);
	RunResult slowResult = folder.Finish(writing);
	EXPECT_EQ(slowResult.status, 0) << slowResult.err;
	EXPECT_EQ(temporaries(), std::vector<std::string>{});

	pid_t killed = startSlow();
	ASSERT_GT(killed, 0);
	ASSERT_EQ(temporaries().size(), 1u) << "the recording did not start";
	ASSERT_EQ(kill(killed, SIGKILL), 0);
	// Waits until the killed player is gone, so that the next run does not meet a process still
	// ending. Its result is of no use here.
	folder.Finish(killed);
	// SIGKILL cannot be caught, so the player had no chance to remove the file.
	ASSERT_EQ(temporaries().size(), 1u);
	RunResult next = folder.Run(
		{"--add-on", kProbe, "--seconds", "0.5", "--record", gif});
	EXPECT_EQ(next.status, 0) << next.err;
	EXPECT_EQ(temporaries(), std::vector<std::string>{});
	int error = 0;
	GifFileType* read = DGifOpenFileName(gif.c_str(), &error);
	ASSERT_NE(read, nullptr);
	EXPECT_EQ(DGifSlurp(read), GIF_OK);
	DGifCloseFile(read, &error);
}


// A run that plays nothing writes no recording, and says so.
TEST(PlayerRun, NothingPlayedIsNoRecording)
{
	HostFolder folder;
	// The empty folder has to be named in the arguments, since a run without files would play the
	// demo.
	ASSERT_EQ(mkdir(folder.File("empty").c_str(), 0755), 0);
	RunResult result = folder.Run(
		{"--add-on", kProbe, "--record", "run.gif", "empty"});
	// Having nothing to record is a warning and does not fail the run.
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(result.err,
		"orphix: warning: run.gif: no recording written: "
		"nothing played\n");
	// The prefix covers a temporary file as well as the recording.
	EXPECT_EQ(NamesStarting(folder.Path(), "run.gif"),
		std::vector<std::string>{});
}


// On a disk that is full, each picture is one line in our words.
// Mounting a small file system takes a namespace of our own, which some
// machines do not give.
TEST(PlayerRun, AFullDiskIsOneLinePerPicture)
{
	HostFolder folder;
	std::string full = folder.File("full");
	ASSERT_EQ(mkdir(full.c_str(), 0755), 0);
	// Mounts 4 KB of memory on $1 and fills it with one file of 4096 bytes. Then shift drops $1,
	// and exec puts the player in the shell's place, so the status that comes back is the player's
	// own. 77 is kept for a mount that was refused.
	const std::string script =
		"mount -t tmpfs -o size=4k tmpfs \"$1\" "
		"|| exit 77; head -c 4096 /dev/zero > \"$1/fill\"; shift; exec \"$@\"";
	// The second "sh" becomes the script's $0, which makes the folder $1 and the rest the player's
	// command line. Mapping the user to root inside the namespace is what lets mount work. The
	// mount ends with the namespace, so there is nothing to unmount.
	int status = RunProgram({"unshare", "--map-root-user", "--mount", "sh",
								"-c", script, "sh", full, ORPHIX_PROGRAM,
								"--headless", "--settings",
								folder.File("settings"), "--add-on", kProbe,
								"--seconds", "1", "--record", full + "/run.gif",
								"--screenshot", full + "/shot.png"},
		folder.File("out"), folder.File("err"), {{"DISPLAY", ""}});
	std::string err = ReadFile(folder.File("err"));
	// Either the mount was refused, or unshare itself failed and its message comes first.
	if (status == 77 || err.rfind("unshare:", 0) == 0)
		GTEST_SKIP() << "no file system of our own here: " << err;
	EXPECT_EQ(status, 1) << err;
	// The whole text is compared, so the order counts too: the screenshot is reported before the
	// recording.
	EXPECT_EQ(err,
		"orphix: " + full
			+ "/shot.png: cannot write screenshot: "
			  "no space left on device\n"
			  "orphix: "
			+ full
			+ "/run.gif: cannot write recording: "
			  "no space left on device\n");
}
