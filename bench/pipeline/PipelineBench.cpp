// The whole player without recording: decoding a file, the transform, and
// both add-ons drawing every buffer on the virtual screen; and decoding
// alone, the demo as WAV and in the formats ffmpeg makes of it.

#include <sources/DemoTune.h>
#include <windows/MainWindow.h>
#include <commandline/Options.h>
#include <player/Player.h>
#include <shared/PlayerRequests.h>
#include <script/Script.h>
#include <sources/SoundFile.h>
#include <WavWriter.h>

#include <Application.h>
#include <Clock.h>
#include <Display.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>


// Measures how fast audio passes through the player, as seconds of audio per second of real time.
// Both benchmarks share one scratch folder, filled the first time it is asked for: the demo is
// written there as WAV, BM_Decode reads files from it, and BM_Pipeline plays the WAV through a
// headless player with both add-ons. Encoded files are made by a child process on demand, before
// the timed loop, and kept for later calls.
extern char** environ;


namespace {

struct Setting {
	std::string folder;
	std::string song;
	double seconds;

	Setting()
	{
		char pattern[] = "/tmp/orphix-bench-XXXXXX";
		folder = mkdtemp(pattern) != NULL ? pattern : "/tmp";
		song = folder + "/demo.wav";

		// The demo as a file, so that decoding is part of the run.
		DemoTune demo;
		std::vector<int16> samples((size_t)demo.CountFrames() * 2);
		demo.Read(samples.data(), demo.CountFrames());
		seconds = (double)demo.CountFrames() / demo.SampleRate();
		WriteWav(song, demo.SampleRate(), 2, samples);
	}

	// The demo in another format, made by ffmpeg; empty when it cannot be.
	std::string Encoded(const std::string& name, std::vector<std::string> codec)
	{
		std::string path = folder + "/" + name;
		// The benchmark library may call a function several times while it settles the iteration
		// count, so a file made earlier is used again.
		if (std::filesystem::exists(path))
			return path;
		std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-v",
			"error", "-y", "-i", song};
		arguments.insert(arguments.end(), codec.begin(), codec.end());
		arguments.push_back(path);
		// These pointers lead into the strings of arguments, so that vector must stay unchanged
		// until the spawn; the closing null ends the list.
		std::vector<char*> argv;
		for (std::string& argument : arguments)
			argv.push_back(argument.data());
		argv.push_back(NULL);
		pid_t child;
		int status = 0;
		// The order matters: waitpid is reached only once the child exists, and its exit code is
		// read only after a normal exit.
		if (posix_spawnp(&child, "ffmpeg", NULL, NULL, argv.data(), environ) != 0
			|| waitpid(child, &status, 0) != child || !WIFEXITED(status)
			|| WEXITSTATUS(status) != 0)
			return "";
		return path;
	}

	~Setting()
	{
		std::error_code ignored;
		std::filesystem::remove_all(folder, ignored);
	}
};


// One demo file for every benchmark of the run.
Setting&
TheSetting()
{
	static Setting setting;
	return setting;
}


void
BM_Pipeline(benchmark::State& state)
{
	Setting& setting = TheSetting();
	BPrivate::Clock::Default().SetMode(BPrivate::Clock::kVirtual);
	BPrivate::Display::Default().SetScreenSize(640, 400);
	BApplication application("application/x-vnd.orphix-bench");

	Options options;
	options.headless = true;
	options.settings = setting.folder + "/settings";
	options.files.push_back(setting.song);
	options.bufferFrames = (int32)state.range(0);
	options.addOns.push_back(ADDON_DIR "/Flitscope");
	options.addOns.push_back(ADDON_DIR "/Traywave");
	Script script;

	// Gathers failures over the iterations, so one bad run marks the whole result.
	int status = 0;
	for (auto _ : state) {
		PlayerRequests requests;
		MainWindow* window = new MainWindow(BRect(20, 20, 379, 99), &requests);
		window->Show();
		Player player(options, script, window, &requests);
		status |= player.Run();
	}
	if (status != 0)
		state.SkipWithError("the player reported a failure");

	// kIsRate divides by the elapsed time: a 20-second song played 3 times in 1.5 s gives 40.
	state.counters["audio_s_per_s"] = benchmark::Counter(setting.seconds
			* state.iterations(),
		benchmark::Counter::kIsRate);
	// Linux gives ru_maxrss in KiB. It is the peak of the whole process so far, so it never falls
	// from one benchmark to the next.
	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	state.counters["peak_MiB"] = usage.ru_maxrss / 1024.0;
}


void
BM_Decode(benchmark::State& state)
{
	Setting& setting = TheSetting();
	struct Format {
		const char* name;
		std::vector<std::string> codec;
	};
	// The benchmark's argument is an index here, so the DenseRange at registration must match the
	// number of entries. An empty codec means the WAV itself, without ffmpeg.
	static const Format kFormats[] = {
		{"demo.wav", {}},
		{"demo.flac", {"-c:a", "flac"}},
		{"demo.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}},
		{"demo.m4a", {"-c:a", "aac", "-b:a", "192k"}},
		{"demo.ogg", {"-c:a", "libvorbis"}},
		{"demo.opus", {"-c:a", "libopus", "-b:a", "128k"}},
	};
	const Format& format = kFormats[state.range(0)];
	state.SetLabel(format.name);
	std::string path = format.codec.empty()
		? setting.song
		: setting.Encoded(format.name, format.codec);
	if (path.empty()) {
		state.SkipWithError("ffmpeg could not make the file");
		return;
	}

	std::vector<int16> buffer(1024 * 2);
	double seconds = 0;
	for (auto _ : state) {
		SoundFile sound;
		std::string error;
		if (!sound.Open(path.c_str(), &error)) {
			state.SkipWithError(error.c_str());
			return;
		}
		int64 frames = 0;
		int32 got;
		while ((got = sound.Read(buffer.data(), 1024)) > 0)
			frames += got;
		// Counted from the frames really decoded and the file's own rate, as a codec may pad or
		// resample: 960000 frames at 48000 make 20 s.
		seconds += (double)frames / sound.SampleRate();
	}
	state.counters["audio_s_per_s"] = benchmark::Counter(seconds,
		benchmark::Counter::kIsRate);
}

}	// namespace


BENCHMARK(BM_Decode)
	->DenseRange(0, 5)
	->Unit(benchmark::kMillisecond)
	->UseRealTime();
BENCHMARK(BM_Pipeline)
	->Arg(1024)
	->Arg(256)
	->Unit(benchmark::kMillisecond)
	->UseRealTime();
