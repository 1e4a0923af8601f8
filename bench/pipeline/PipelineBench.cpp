// The whole player without recording: decoding a file, the transform, and
// both add-ons drawing every buffer on the virtual screen.

#include <DemoTune.h>
#include <MainWindow.h>
#include <Options.h>
#include <Player.h>
#include <PlayerRequests.h>
#include <Script.h>
#include <WavWriter.h>

#include <Application.h>
#include <Clock.h>
#include <Display.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>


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

	~Setting()
	{
		std::error_code ignored;
		std::filesystem::remove_all(folder, ignored);
	}
};


void
BM_Pipeline(benchmark::State& state)
{
	static Setting setting;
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

	state.counters["audio_s_per_s"] = benchmark::Counter(
		setting.seconds * state.iterations(), benchmark::Counter::kIsRate);
	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	state.counters["peak_MiB"] = usage.ru_maxrss / 1024.0;
}

}	// namespace


BENCHMARK(BM_Pipeline)->Arg(1024)->Arg(256)->Unit(benchmark::kMillisecond)
	->UseRealTime();
