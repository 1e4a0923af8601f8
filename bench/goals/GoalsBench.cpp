// The costs of playing, each next to its goal: the whole headless player
// against decoding the same file alone, one spectrum box, one transform,
// recording on against off at two screen sizes, and how soon the demo has
// its first buffer. Ratios are taken pair by pair, the two runs of a pair
// one after the other, so that a machine whose speed drifts still compares
// like with like; the table gives the median pair and the spread. Run it on
// a quiet machine; the table comes last.

#include <sources/DemoTune.h>
#include <delivery/LevelShaper.h>
#include <windows/MainWindow.h>
#include <commandline/Options.h>
#include <player/Player.h>
#include <shared/PlayerRequests.h>
#include <script/Script.h>
#include <sources/SoundFile.h>
#include <delivery/SpectrumAnalyzer.h>

#include <Application.h>
#include <Clock.h>
#include <Display.h>
#include <View.h>
#include <Window.h>

#include "DefaultPalette.h"
#include "SpectrumBox.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>


namespace {

// The demo three times over, a minute, as an Ogg Vorbis file (made by the
// ffmpeg program), so that the player decodes as it would any song and its
// start is a song's share of the run, not a third of it. Its few clean tones
// decode far more cheaply than music, so a minute of pink noise, as dense as
// music, is played too.
struct Song {
	std::string folder;
	std::string path;
	std::string noisePath;

	Song()
	{
		char pattern[] = "/tmp/orphix-goals-XXXXXX";
		folder = mkdtemp(pattern) != NULL ? pattern : "/tmp";
		path = folder + "/demo.ogg";
		std::string raw = folder + "/demo.raw";
		DemoTune demo;
		std::vector<int16> samples((size_t)demo.CountFrames() * 2);
		demo.Read(samples.data(), demo.CountFrames());
		FILE* file = fopen(raw.c_str(), "wb");
		if (file != NULL) {
			fwrite(samples.data(), sizeof(int16), samples.size(), file);
			fclose(file);
		}
		std::string command = "ffmpeg -loglevel error -y -stream_loop 2 -f s16le -ar "
			+ std::to_string(demo.SampleRate()) + " -ac 2 -i '" + raw
			+ "' -c:a libvorbis -q:a 4 '" + path + "'";
		if (system(command.c_str()) != 0)
			fprintf(stderr, "bench_goals: cannot make %s with ffmpeg\n",
				path.c_str());
		unlink(raw.c_str());
		noisePath = folder + "/noise.ogg";
		command = "ffmpeg -loglevel error -y -f lavfi -i "
			"anoisesrc=color=pink:duration=60:amplitude=0.3:seed=1 -ac 2 "
			"-ar 44100 -c:a libvorbis -q:a 4 '" + noisePath + "'";
		if (system(command.c_str()) != 0)
			fprintf(stderr, "bench_goals: cannot make %s with ffmpeg\n",
				noisePath.c_str());
	}

	~Song()
	{
		std::error_code ignored;
		std::filesystem::remove_all(folder, ignored);
	}
};

Song&
TheSong()
{
	static Song song;
	return song;
}


int
PlayHeadless(Options options, int32 screenWidth, int32 screenHeight)
{
	BPrivate::Clock::Default().SetMode(BPrivate::Clock::kVirtual);
	BPrivate::Display::Default().SetScreenSize(screenWidth, screenHeight);
	options.headless = true;
	options.settings = TheSong().folder + "/settings";
	options.addOns.push_back(ADDON_DIR "/Flitscope");
	options.addOns.push_back(ADDON_DIR "/Traywave");
	Script script;
	PlayerRequests requests;
	MainWindow* window = new MainWindow(BRect(20, 20, 379, 99), &requests);
	window->Show();
	Player player(options, script, window, &requests);
	return player.Run();
}


// First: nothing of the demo may be made before it is asked for.
void
BM_DemoFirstBuffer(benchmark::State& state)
{
	std::vector<int16> buffer(1024 * 2);
	for (auto _ : state) {
		DemoTune demo;
		benchmark::DoNotOptimize(demo.Read(buffer.data(), 1024));
	}
}


double
ProcessSeconds()
{
	struct timespec now;
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
	return now.tv_sec + now.tv_nsec * 1e-9;
}


// Each pair's ratio, by the name of the row it is for.
std::map<std::string, std::vector<double>> sRatios;


bool
DecodeOnce(const std::string& path, int32 frames, std::string* error)
{
	std::vector<int16> buffer((size_t)frames * 2);
	SoundFile sound;
	if (!sound.Open(path.c_str(), error))
		return false;
	while (sound.Read(buffer.data(), frames) > 0)
		benchmark::DoNotOptimize(buffer.data());
	return true;
}


// Decoding the file alone, then the whole player on it: range(0) picks the
// song (0 the demo, 1 the noise), range(1) the frames per buffer.
void
BM_PlayerAgainstDecoding(benchmark::State& state)
{
	const std::string& path = state.range(0) == 0 ? TheSong().path
												  : TheSong().noisePath;
	const int32 frames = (int32)state.range(1);
	Options options;
	options.files.push_back(path);
	options.bufferFrames = frames;
	std::vector<double>& ratios =
		sRatios[(state.range(0) == 0 ? "demo/" : "noise/")
			+ std::to_string(frames)];
	for (auto _ : state) {
		double start = ProcessSeconds();
		std::string error;
		if (!DecodeOnce(path, frames, &error)) {
			state.SkipWithError(error.c_str());
			return;
		}
		double decoded = ProcessSeconds();
		if (PlayHeadless(options, 640, 400) != 0) {
			state.SkipWithError("the player reported a failure");
			return;
		}
		double played = ProcessSeconds();
		ratios.push_back((played - decoded) / (decoded - start));
	}
}


// The demo without a file and without recording, then with it, so that
// recording is all that differs.
void
BM_Recording(benchmark::State& state)
{
	Options without;
	Options with;
	with.record = TheSong().folder + "/recording.gif";
	const int32 width = (int32)state.range(0);
	const int32 height = (int32)state.range(1);
	std::vector<double>& ratios = sRatios["record/" + std::to_string(width)];
	for (auto _ : state) {
		double start = ProcessSeconds();
		int failed = PlayHeadless(without, width, height);
		double plain = ProcessSeconds();
		failed |= PlayHeadless(with, width, height);
		double recorded = ProcessSeconds();
		if (failed != 0) {
			state.SkipWithError("the player reported a failure");
			return;
		}
		ratios.push_back((recorded - plain) / (plain - start));
	}
}


void
BM_DrawSpectrumBox(benchmark::State& state)
{
	BWindow* window = new BWindow(BRect(0, 0, 33, 15), "bench", B_TITLED_WINDOW,
		0);
	BView* view = new BView(BRect(0, 0, 33, 15), "bench", B_FOLLOW_ALL,
		B_WILL_DRAW);
	window->AddChild(view);
	window->Lock();
	// The demo's own spectra, one per buffer, so bars of every height come.
	SpectrumAnalyzer analyzer;
	DemoTune demo;
	std::vector<std::vector<uint16>> spectra;
	std::vector<int16> buffer(1024 * 2);
	while (spectra.size() < 256 && demo.Read(buffer.data(), 1024) == 1024) {
		std::vector<uint16> magnitudes(SpectrumAnalyzer::kBins);
		analyzer.Compute(buffer.data(), 1024, magnitudes.data());
		spectra.push_back(magnitudes);
	}
	size_t next = 0;
	for (auto _ : state) {
		DrawSpectrumBox(view, BPoint(0, 0), spectra[next].data(),
			kDefaultPalette, kDefaultColorCount);
		next = (next + 1) % spectra.size();
		benchmark::DoNotOptimize(window->_Bits());
	}
	window->Quit();
}


// The whole demo, for per-buffer costs: each call takes the next buffer.
struct DemoBuffers {
	std::vector<int16> samples;
	int64 buffers;
	int64 next = 0;

	DemoBuffers()
	{
		DemoTune demo;
		samples.resize((size_t)demo.CountFrames() * 2);
		demo.Read(samples.data(), demo.CountFrames());
		buffers = demo.CountFrames() / 1024;
	}

	const int16* Next()
	{
		const int16* buffer = samples.data() + next * 2048;
		next = (next + 1) % buffers;
		return buffer;
	}
};


void
BM_Transform(benchmark::State& state)
{
	SpectrumAnalyzer analyzer;
	DemoBuffers demo;
	uint16 magnitudes[SpectrumAnalyzer::kBins];
	for (auto _ : state) {
		analyzer.Compute(demo.Next(), 1024, magnitudes);
		benchmark::DoNotOptimize(magnitudes);
	}
}


// What plays by default: the transform, then the adaptive shaping in place
// of the fixed mapping.
void
BM_TransformAdaptive(benchmark::State& state)
{
	SpectrumAnalyzer analyzer;
	LevelShaper shaper;
	DemoBuffers demo;
	uint16 magnitudes[SpectrumAnalyzer::kBins];
	for (auto _ : state) {
		analyzer.Compute(demo.Next(), 1024, NULL);
		shaper.Shape(analyzer.Decibels(), 1024, magnitudes);
		benchmark::DoNotOptimize(magnitudes);
	}
}


// Keeps what each benchmark measured, for the table.
class Collector : public benchmark::ConsoleReporter {
public:
	std::map<std::string, Run> runs;

	void ReportRuns(const std::vector<Run>& report) override
	{
		for (const Run& run : report)
			runs[run.benchmark_name()] = run;
		ConsoleReporter::ReportRuns(report);
	}

	// Seconds per iteration.
	double Real(const std::string& name) const
	{
		auto found = runs.find(name);
		return found == runs.end() || found->second.iterations == 0 ? 0
			: found->second.real_accumulated_time / found->second.iterations;
	}
	double Cpu(const std::string& name) const
	{
		auto found = runs.find(name);
		return found == runs.end() || found->second.iterations == 0 ? 0
			: found->second.cpu_accumulated_time / found->second.iterations;
	}
};


void
Row(const char* what, double value, const char* unit, const char* goal)
{
	printf("%-46s %10.2f %-3s %s\n", what, value, unit, goal);
}


// The median pair's ratio, and the lowest and highest beside the goal.
void
RatioRow(const char* what, const std::string& key, const char* goal)
{
	std::vector<double> ratios = sRatios[key];
	if (ratios.empty()) {
		printf("%-46s %10s     %s\n", what, "-", goal);
		return;
	}
	std::sort(ratios.begin(), ratios.end());
	char spread[64];
	snprintf(spread, sizeof(spread), "%s (pairs %.2f to %.2f)", goal,
		ratios.front(), ratios.back());
	Row(what, ratios[ratios.size() / 2], "x", spread);
}

}	// namespace


int
main(int argc, char** argv)
{
	BApplication application("application/x-vnd.orphix-goals");
	benchmark::RegisterBenchmark("DemoFirstBuffer", BM_DemoFirstBuffer)
		->Iterations(1)
		->Unit(benchmark::kMillisecond);
	for (int64 song : {0, 1}) {
		for (int64 frames : {1024, 256}) {
			benchmark::RegisterBenchmark("PlayerAgainstDecoding",
				BM_PlayerAgainstDecoding)
				->Args({song, frames})
				->Iterations(7)
				->MeasureProcessCPUTime()
				->Unit(benchmark::kMillisecond);
		}
	}
	benchmark::RegisterBenchmark("Recording", BM_Recording)
		->Args({1920, 1080})
		->Iterations(5)
		->MeasureProcessCPUTime()
		->Unit(benchmark::kMillisecond);
	benchmark::RegisterBenchmark("Recording", BM_Recording)
		->Args({3840, 2160})
		->Iterations(3)
		->MeasureProcessCPUTime()
		->Unit(benchmark::kMillisecond);
	benchmark::RegisterBenchmark("DrawSpectrumBox", BM_DrawSpectrumBox);
	benchmark::RegisterBenchmark("Transform", BM_Transform);
	benchmark::RegisterBenchmark("TransformAdaptive", BM_TransformAdaptive);

	benchmark::Initialize(&argc, argv);
	Collector collector;
	benchmark::RunSpecifiedBenchmarks(&collector);

	printf("\n%-46s %10s %-3s %s\n", "cost", "measured", "", "goal");
	Row("demo: first buffer after construction",
		collector.Real("DemoFirstBuffer/iterations:1") * 1e3, "ms", "<= 30");
	Row("DrawSpectrumBox, per box", collector.Cpu("DrawSpectrumBox") * 1e6,
		"us", "<= 2");
	Row("transform and mapping, per 1024-frame buffer",
		collector.Cpu("Transform") * 1e6, "us", "<= 4");
	Row("transform and adaptive shaping, per buffer",
		collector.Cpu("TransformAdaptive") * 1e6, "us", "(reported)");
	RatioRow("headless player / decoding alone, 1024 frames", "demo/1024",
		"<= 1.3");
	RatioRow("headless player / decoding alone, 256 frames", "demo/256",
		"<= 2");
	RatioRow("the same on a minute of pink noise, 1024", "noise/1024",
		"<= 1.3");
	RatioRow("the same on a minute of pink noise, 256", "noise/256", "<= 2");
	RatioRow("--record on / off, 1920x1080", "record/1920", "<= 1.5");
	RatioRow("--record on / off, 3840x2160", "record/3840", "(reported)");
	benchmark::Shutdown();
	return 0;
}
