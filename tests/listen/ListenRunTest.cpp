// The built player listening to a sound server of the test's own, with a
// session bus of its own on which test media players say what they play.

#include "BarLevels.h"
#include "HostRun.h"
#include "PrivateBus.h"
#include "SoundServer.h"
#include "Spawn.h"
#include "TestMediaPlayer.h"

#include <Font.h>

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>


namespace {

const std::string kProbe = PROBE_DIR "/HostProbe";
const std::array<int32, 32> kDark = {};


// A part of the probe's log: its FileChange names and Filter magnitudes.
struct ProbeLog {
	std::vector<std::string> names;
	std::vector<std::vector<uint16>> buffers;
	// How many buffers came before each name.
	std::vector<size_t> namedAt;
};


ProbeLog
ReadProbeLog(const std::vector<std::string>& lines)
{
	ProbeLog log;
	for (const std::string& line : lines) {
		if (line.rfind("filechange ", 0) == 0) {
			std::string name = line.substr(11);
			log.names.push_back(name.substr(0, name.rfind('|')));
			log.namedAt.push_back(log.buffers.size());
		} else if (line.rfind("filter ", 0) == 0) {
			std::vector<uint16> values;
			std::istringstream stream(line.substr(line.find(':') + 1));
			int32 value;
			while (stream >> value)
				values.push_back((uint16)value);
			if (values.size() == 256)
				log.buffers.push_back(values);
		}
	}
	return log;
}


int32
LoudestBar(const std::array<int32, 32>& levels)
{
	return (
		int32)(std::max_element(levels.begin(), levels.end()) - levels.begin());
}


bool
Eventually(const std::function<bool()>& done)
{
	for (int32 waited = 0; waited < 10000; waited += 10) {
		if (done())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return done();
}


class ListenTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fSound.IsRunning()) << "pulseaudio did not start";
	}

	void TearDown() override
	{
		if (fRun > 0) {
			kill(fRun, SIGKILL);
			WaitFor(fRun);
		}
	}

	// Nothing of the machine's own: this sound server, this bus or none.
	std::map<std::string, std::string> Environment(const PrivateBus* bus) const
	{
		std::map<std::string, std::string> environment = fSound.Environment();
		environment["DBUS_SESSION_BUS_ADDRESS"] = bus != NULL ? bus->Address()
			: "unix:path=" + fFolder.File("no-bus");
		environment["DISPLAY"] = "";
		environment["WAYLAND_DISPLAY"] = "";
		environment["HOST_PROBE_LOG"] = fFolder.File("probe.log");
		return environment;
	}

	void Start(const std::vector<std::string>& arguments,
		const std::map<std::string, std::string>& environment)
	{
		std::vector<std::string> all = {ORPHIX_PROGRAM, "--headless",
			"--settings", fFolder.File("settings")};
		all.insert(all.end(), arguments.begin(), arguments.end());
		remove(fFolder.File("probe.log").c_str());
		fRun = Spawn(all, environment, fFolder.File("out"),
			fFolder.File("err"), fFolder.Path());
		ASSERT_GT(fRun, 0);
	}

	RunResult Finish()
	{
		// A run that does not end is killed and fails the test.
		pid_t child = fRun;
		fRun = -1;
		bool ended = Eventually([child] {
			siginfo_t info = {};
			return waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT)
				== 0 && info.si_pid == child;
		});
		if (!ended)
			kill(child, SIGKILL);
		RunResult result{WaitFor(child), ReadFile(fFolder.File("out")),
			ReadFile(fFolder.File("err"))};
		EXPECT_TRUE(ended) << "the run did not end";
		return result;
	}

	RunResult Run(const std::vector<std::string>& arguments,
		const std::map<std::string, std::string>& environment)
	{
		Start(arguments, environment);
		return Finish();
	}

	void Stop()
	{
		ASSERT_GT(fRun, 0);
		kill(fRun, SIGTERM);
	}

	// What the running player has said so far.
	std::string Errors() const { return ReadFile(fFolder.File("err")); }

	ProbeLog Log() const
	{
		return ReadProbeLog(fFolder.LogLines("probe.log"));
	}

	bool WaitForBuffers(size_t count)
	{
		return Eventually([&] { return Log().buffers.size() >= count; });
	}

	bool WaitForName(const std::string& name)
	{
		return Eventually([&] {
			ProbeLog log = Log();
			return !log.names.empty() && log.names.back() == name;
		});
	}

	HostFolder		fFolder;
	SoundServer		fSound;
	pid_t			fRun = -1;
};

}	// namespace


TEST_F(ListenTest, AToneLightsTheBarsItLightsInAFileAndSilenceNone)
{
	const std::string tone = fFolder.File("tone.wav");
	WriteSine(tone, 1000, 0.5, 0.6, 44100, 2);
	// Fixed levels: the same samples must give the same bars, whatever the
	// adaptive gain made of the silence before them.
	RunResult played = Run({"--add-on", kProbe, "--levels", "fixed",
							   "--seconds", "0.5", tone},
		Environment(NULL));
	ASSERT_EQ(played.status, 0) << played.err;
	ProbeLog file = Log();
	ASSERT_GT(file.buffers.size(), 10u);
	std::array<int32, 32> fileLevels = BarLevels(file.buffers[10].data());
	int32 bar = LoudestBar(fileLevels);
	ASSERT_GT(fileLevels[bar], 5);

	// Without a session bus the song is the source itself.
	Start({"--listen", "--add-on", kProbe, "--levels", "fixed"},
		Environment(NULL));
	ASSERT_TRUE(WaitForBuffers(8)) << Errors();
	pid_t paplay = fSound.Play(tone);
	EXPECT_EQ(WaitFor(paplay), 0);
	size_t heard = Log().buffers.size();
	ASSERT_TRUE(WaitForBuffers(heard + 8)) << Errors();
	Stop();
	RunResult listened = Finish();
	EXPECT_EQ(listened.status, 0) << listened.err;
	EXPECT_EQ(CountLines(listened.err), 0) << listened.err;

	ProbeLog log = Log();
	EXPECT_EQ(log.names,
		std::vector<std::string>{SoundServer::kMonitorDescription});
	for (size_t i = 0; i < 8; i++) {
		EXPECT_EQ(BarLevels(log.buffers[i].data()), kDark)
			<< "buffer " << i << " before the tone";
	}
	std::vector<std::array<int32, 32>> lit;
	for (const std::vector<uint16>& buffer : log.buffers) {
		std::array<int32, 32> levels = BarLevels(buffer.data());
		if (levels != kDark)
			lit.push_back(levels);
	}
	// 0.6 s of tone is 26 buffers. The first and the last hold an edge of
	// it, which spreads over every bar; those between are the file's.
	EXPECT_GE(lit.size(), 25u);
	for (size_t i = 1; i + 1 < lit.size(); i++) {
		EXPECT_EQ(LoudestBar(lit[i]), bar) << "buffer " << i << " of the tone";
		for (int32 b = 0; b < 32; b++) {
			EXPECT_LE(std::abs(lit[i][b] - fileLevels[b]), 1)
				<< "bar " << b << ", buffer " << i << " of the tone";
		}
	}
}


TEST_F(ListenTest, TheNameFollowsThePlayerThatStartedLast)
{
	PrivateBus bus;
	ASSERT_TRUE(bus.IsRunning()) << "dbus-daemon did not start";
	auto first = std::make_unique<TestMediaPlayer>(bus.Address(), "first");
	TestMediaPlayer second(bus.Address(), "second");
	ASSERT_TRUE(first->IsOnTheBus() && second.IsOnTheBus());
	first->Play("Ann Artist", "One");

	Start({"--listen", "--add-on", kProbe, "--add-on", FLITSCOPE_ADD_ON,
			  "--pointer", "100,100", "--screenshot", fFolder.File("tip.png")},
		Environment(&bus));
	// The player already playing names the very first song.
	ASSERT_TRUE(WaitForBuffers(2)) << Errors();
	EXPECT_EQ(Log().names, std::vector<std::string>{"Ann Artist - One"});

	struct Step {
		std::function<void()> act;
		std::string name;
	} steps[] = {
		{[&] { second.Play("Bea", "Two"); }, "Bea - Two"},
		{[&] { second.Pause(); }, "Ann Artist - One"},
		{[&] { first->Leave(); }, SoundServer::kMonitorDescription},
		{[&] { second.Play("Bea", "Two"); }, "Bea - Two"},
		// A title alone is the whole name.
		{[&] { second.Play("", "Three"); }, "Three"},
		{[&] { second.Play("Bea", "The Fourth Song"); },
			"Bea - The Fourth Song"},
	};
	std::vector<std::string> expected = {"Ann Artist - One"};
	for (const Step& step : steps) {
		step.act();
		EXPECT_TRUE(WaitForName(step.name)) << step.name;
		expected.push_back(step.name);
	}
	// The tip opens over 0.5 s and stays 1.1 s: look in between.
	size_t named = Log().namedAt.back();
	ASSERT_TRUE(WaitForBuffers(named + 40)) << Errors();
	Stop();
	RunResult result = Finish();
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(Log().names, expected);

	png_image image = {};
	image.version = PNG_IMAGE_VERSION;
	ASSERT_TRUE(png_image_begin_read_from_file(&image,
		fFolder.File("tip.png").c_str()));
	image.format = PNG_FORMAT_BGRA;
	std::vector<uint32> pixels((size_t)image.width * image.height);
	ASSERT_TRUE(png_image_finish_read(&image, NULL, pixels.data(), 0, NULL));
	// The tip's outline ends where the title does: its width and 44 pixels.
	const uint32 kOutline = 0xff000000;
	const uint32 kBackground = 0xfff0f064;
	int32 width = (int32)be_plain_font->StringWidth("Bea - The Fourth Song")
		+ 44;
	int32 left = 100 + 14;
	int32 row = (100 + 23 + 8) * (int32)image.width;
	EXPECT_EQ(pixels[row + left + width - 1], kOutline);
	EXPECT_EQ(pixels[row + left + width - 3], kBackground);
	EXPECT_NE(pixels[row + left + width], kOutline);
}


// A pause or a stop of the player names no new song, nor does resuming
// what it played; it names the sound until it leaves the bus.
TEST_F(ListenTest, APausedPlayerStillNamesTheSound)
{
	PrivateBus bus;
	ASSERT_TRUE(bus.IsRunning()) << "dbus-daemon did not start";
	TestMediaPlayer player(bus.Address(), "stand-in");
	ASSERT_TRUE(player.IsOnTheBus());
	Start({"--listen", "--add-on", kProbe}, Environment(&bus));
	ASSERT_TRUE(WaitForBuffers(2)) << Errors();
	player.Play("Ann", "One");
	ASSERT_TRUE(WaitForName("Ann - One")) << Errors();

	// Each state lasts a few buffers, as a pause does, so that a name it
	// gave would be taken.
	auto hold = [&] {
		ASSERT_TRUE(WaitForBuffers(Log().buffers.size() + 6)) << Errors();
	};
	// One player's changes arrive in order: once the last song of a step
	// is named, the states before it have been heard.
	struct Step {
		std::vector<std::function<void()>> acts;
		std::string name;
	} steps[] = {
		{{[&] { player.Pause(); }, [&] { player.Play("Ann", "One"); },
			 [&] { player.Play("Ann", "Two"); }},
			"Ann - Two"},
		{{[&] { player.Stop(); }, [&] { player.Play("Ann", "Two"); },
			 [&] { player.Pause(); }, [&] { player.Play("", "Three"); }},
			"Three"},
		{{[&] { player.Pause(); }, [&] { player.Leave(); }},
			SoundServer::kMonitorDescription},
	};
	std::vector<std::string> expected = {SoundServer::kMonitorDescription,
		"Ann - One"};
	for (const Step& step : steps) {
		for (const std::function<void()>& act : step.acts) {
			act();
			hold();
		}
		EXPECT_TRUE(WaitForName(step.name)) << step.name;
		expected.push_back(step.name);
	}
	Stop();
	RunResult result = Finish();
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(Log().names, expected);
}


// The desktop's sound is not the player's to pause or skip: its keys and
// drops change nothing, and a drop says so.
TEST_F(ListenTest, PlaybackKeysAndDropsLeaveTheListeningAlone)
{
	WriteSine(fFolder.File("song.wav"), 440, 0.5, 0.2, 44100, 2);
	WriteFile(fFolder.File("script"),
		"0.2 key SPACE\n0.3 key N\n"
		"0.4 key RIGHT\n0.5 drop "
			+ fFolder.File("song.wav")
			+ "\n"
			  "1.0 quit\n");
	RunResult result = Run({"--listen", "--add-on", kProbe, "--script",
							   fFolder.File("script")},
		Environment(NULL));
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(result.err,
		"orphix: warning: listening to the desktop; "
		"dropped files are not played\n");
	ProbeLog log = Log();
	EXPECT_EQ(log.names,
		std::vector<std::string>{SoundServer::kMonitorDescription});
	// A second of 1024-frame buffers at 44.1 kHz, none held back.
	EXPECT_GE(log.buffers.size(), 43u);
}


TEST_F(ListenTest, FailuresAreOneLineAndTheSettingsAreStored)
{
	struct Case {
		std::vector<std::string> arguments;
		std::map<std::string, std::string> environment;
		std::string line;
	} cases[] = {
		{{"--listen"}, {{"PULSE_SERVER", "unix:" + fFolder.File("none")}},
			"orphix: cannot listen: no sound server (Connection refused)\n"},
		{{"--source", "nowhere"}, {},
			"orphix: cannot listen: unknown source 'nowhere' (orphix --sources "
			"lists them)\n"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.line);
		remove(fFolder.File("settings/HostProbe.msg").c_str());
		std::map<std::string, std::string> environment = Environment(NULL);
		for (const auto& [name, value] : c.environment)
			environment[name] = value;
		std::vector<std::string> arguments = c.arguments;
		arguments.insert(arguments.end(),
			{"--add-on", kProbe, "--screenshot", fFolder.File("shot.png")});
		RunResult result = Run(arguments, environment);
		EXPECT_EQ(result.status, 1);
		EXPECT_EQ(result.err, c.line);
		EXPECT_NE(ReadFile(fFolder.File("settings/HostProbe.msg")), "");
		EXPECT_NE(ReadFile(fFolder.File("shot.png")), "");
	}

	RunResult listed = Run({"--sources"}, Environment(NULL));
	EXPECT_EQ(listed.status, 0) << listed.err;
	EXPECT_EQ(listed.out,
		std::string(SoundServer::kMonitorName) + "\t"
			+ SoundServer::kMonitorDescription + "\n");
}


TEST_F(ListenTest, AStallIsWaitedOutAndALostServerEndsTheRunCleanly)
{
	// A signal still ends a run that waits on a stalled server.
	Start({"--listen", "--add-on", kProbe}, Environment(NULL));
	ASSERT_TRUE(WaitForBuffers(3)) << Errors();
	fSound.Stall();
	Stop();
	RunResult stopped = Finish();
	fSound.Resume();
	EXPECT_EQ(stopped.status, 0) << stopped.err;
	EXPECT_EQ(Log().names.size(), 1u);

	Start({"--source", SoundServer::kMonitorName, "--add-on", kProbe,
			  "--record", "run.gif", "--screenshot", "end.png"},
		Environment(NULL));
	ASSERT_TRUE(WaitForBuffers(5)) << Errors();
	fSound.Stall();
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	siginfo_t info = {};
	EXPECT_EQ(waitid(P_PID, fRun, &info, WEXITED | WNOHANG | WNOWAIT), 0);
	EXPECT_EQ(info.si_pid, 0) << "the run ended while the server stalled";
	size_t stalled = Log().buffers.size();
	fSound.Resume();
	EXPECT_TRUE(WaitForBuffers(stalled + 10)) << Errors();

	fSound.Kill();
	RunResult result = Finish();
	EXPECT_EQ(result.status, 1);
	EXPECT_EQ(result.err,
		"orphix: cannot listen: the sound server went away\n");
	EXPECT_NE(ReadFile(fFolder.File("settings/HostProbe.msg")), "");
	EXPECT_NE(ReadFile(fFolder.File("end.png")), "");
	int error = 0;
	GifFileType* gif = DGifOpenFileName(fFolder.File("run.gif").c_str(),
		&error);
	ASSERT_NE(gif, nullptr);
	EXPECT_EQ(DGifSlurp(gif), GIF_OK);
	EXPECT_GT(gif->ImageCount, 0);
	DGifCloseFile(gif, &error);
}


// With no display and nothing to render, a song is heard as it plays: at
// its own pace, through the sound server, on the virtual screen. What
// renders offline still runs as fast as it can, silently.
TEST_F(ListenTest, WithoutADisplayASongIsHeardInRealTime)
{
	ASSERT_TRUE(fSound.IsRunning());
	std::string tone = fFolder.File("tone.wav");
	WriteSine(tone, 1000, 0.5, 1.5, 44100, 2);
	std::string heard = fFolder.File("heard.raw");
	pid_t recorder = Spawn({"parec", "--device", SoundServer::kMonitorName,
							   "--raw", "--format=s16le", "--rate=44100",
							   "--channels=2"},
		fSound.Environment(), heard);
	ASSERT_GT(recorder, 0);

	auto started = std::chrono::steady_clock::now();
	pid_t player = Spawn({ORPHIX_PROGRAM, "--settings",
							 fFolder.File("settings"), "--add-on", kProbe,
							 tone},
		Environment(NULL), fFolder.File("out"), fFolder.File("err"),
		fFolder.Path());
	ASSERT_GT(player, 0);
	fRun = player;
	RunResult result = Finish();
	double seconds = std::chrono::duration<double>(
		std::chrono::steady_clock::now() - started)
						 .count();
	kill(recorder, SIGTERM);
	WaitFor(recorder);

	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(result.err, "orphix: no display; playing on a virtual screen\n");
	EXPECT_GE(seconds, 1.4);
	EXPECT_LT(seconds, 10.0);
	// The add-ons saw it all, as ever.
	EXPECT_GE(Log().buffers.size(), 64u);
	// And the server's output carried the tone: loud samples, not silence.
	std::string samples = ReadFile(heard);
	size_t loud = 0;
	for (size_t i = 0; i + 1 < samples.size(); i += 2) {
		int16 value = (int16)((uint8)samples[i] | (uint8)samples[i + 1] << 8);
		loud += std::abs(value) > 8000;
	}
	EXPECT_GT(loud, 44100u) << samples.size() << " bytes heard";

	// Rendering offline, or told to be headless: fast, silent, no line.
	for (std::vector<std::string> offline :
		{std::vector<std::string>{"--headless"},
			std::vector<std::string>{"--screenshot",
				fFolder.File("end.png")}}) {
		std::vector<std::string> all = {ORPHIX_PROGRAM, "--settings",
			fFolder.File("settings"), "--add-on", kProbe};
		all.insert(all.end(), offline.begin(), offline.end());
		all.push_back(tone);
		started = std::chrono::steady_clock::now();
		fRun = Spawn(all, Environment(NULL), fFolder.File("out"),
			fFolder.File("err"), fFolder.Path());
		result = Finish();
		seconds = std::chrono::duration<double>(
			std::chrono::steady_clock::now() - started)
					  .count();
		EXPECT_EQ(result.status, 0) << offline[0] << ": " << result.err;
		EXPECT_EQ(result.err, "") << offline[0];
		EXPECT_LT(seconds, 1.2) << offline[0];
	}
}
