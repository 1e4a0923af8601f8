// The costs of playing, each next to its goal: the whole headless player
// against decoding the same file alone, one spectrum box, one transform,
// recording on against off at two screen sizes, and how soon the demo has
// its first buffer. Run it on a quiet machine; the table comes last.

#include <DemoTune.h>
#include <LevelShaper.h>
#include <MainWindow.h>
#include <Options.h>
#include <Player.h>
#include <PlayerRequests.h>
#include <Script.h>
#include <SoundFile.h>
#include <SpectrumAnalyzer.h>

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
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>


namespace {

// The demo three times over, a minute, as an Ogg Vorbis file (made by the
// ffmpeg program), so that the player decodes as it would any song and its
// start is a song's share of the run, not a third of it.
struct Song {
	std::string folder;
	std::string path;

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


void
BM_DecodeAlone(benchmark::State& state)
{
	const int32 frames = (int32)state.range(0);
	std::vector<int16> buffer((size_t)frames * 2);
	for (auto _ : state) {
		SoundFile sound;
		std::string error;
		if (!sound.Open(TheSong().path.c_str(), &error)) {
			state.SkipWithError(error.c_str());
			return;
		}
		while (sound.Read(buffer.data(), frames) > 0)
			benchmark::DoNotOptimize(buffer.data());
	}
}


void
BM_Pipeline(benchmark::State& state)
{
	Options options;
	options.files.push_back(TheSong().path);
	options.bufferFrames = (int32)state.range(0);
	for (auto _ : state) {
		if (PlayHeadless(options, 640, 400) != 0)
			state.SkipWithError("the player reported a failure");
	}
}


// The demo without a file, so that recording is all that differs.
void
BM_Recording(benchmark::State& state)
{
	Options options;
	if (state.range(2) != 0)
		options.record = TheSong().folder + "/recording.gif";
	for (auto _ : state) {
		if (PlayHeadless(options, (int32)state.range(0), (int32)state.range(1))
				!= 0)
			state.SkipWithError("the player reported a failure");
	}
}


void
BM_DrawSpectrumBox(benchmark::State& state)
{
	BWindow* window = new BWindow(BRect(0, 0, 33, 15), "bench",
		B_TITLED_WINDOW, 0);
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

}	// namespace


int
main(int argc, char** argv)
{
	BApplication application("application/x-vnd.orphix-goals");
	benchmark::RegisterBenchmark("DemoFirstBuffer", BM_DemoFirstBuffer)
		->Iterations(1)->Unit(benchmark::kMillisecond);
	for (int64 frames : {1024, 256}) {
		benchmark::RegisterBenchmark("DecodeAlone", BM_DecodeAlone)
			->Arg(frames)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
		benchmark::RegisterBenchmark("Pipeline", BM_Pipeline)
			->Arg(frames)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
	}
	for (int64 record : {0, 1}) {
		benchmark::RegisterBenchmark("Recording", BM_Recording)
			->Args({1920, 1080, record})->Iterations(4)->MeasureProcessCPUTime()
			->Unit(benchmark::kMillisecond);
		benchmark::RegisterBenchmark("Recording", BM_Recording)
			->Args({3840, 2160, record})->Iterations(2)->MeasureProcessCPUTime()
			->Unit(benchmark::kMillisecond);
	}
	benchmark::RegisterBenchmark("DrawSpectrumBox", BM_DrawSpectrumBox);
	benchmark::RegisterBenchmark("Transform", BM_Transform);
	benchmark::RegisterBenchmark("TransformAdaptive", BM_TransformAdaptive);

	benchmark::Initialize(&argc, argv);
	Collector collector;
	benchmark::RunSpecifiedBenchmarks(&collector);

	auto ratio = [&](const std::string& a, const std::string& b) {
		double under = collector.Cpu(b);
		return under > 0 ? collector.Cpu(a) / under : 0;
	};
	printf("\n%-46s %10s %-3s %s\n", "cost", "measured", "", "goal");
	Row("demo: first buffer after construction", collector.Real(
		"DemoFirstBuffer/iterations:1") * 1e3, "ms", "<= 30");
	Row("DrawSpectrumBox, per box", collector.Cpu("DrawSpectrumBox") * 1e6,
		"us", "<= 2");
	Row("transform and mapping, per 1024-frame buffer",
		collector.Cpu("Transform") * 1e6, "us", "<= 4");
	Row("transform and adaptive shaping, per buffer",
		collector.Cpu("TransformAdaptive") * 1e6, "us", "(reported)");
	Row("headless player / decoding alone, 1024 frames",
		ratio("Pipeline/1024/process_time", "DecodeAlone/1024/process_time"),
		"x", "<= 1.3");
	Row("headless player / decoding alone, 256 frames",
		ratio("Pipeline/256/process_time", "DecodeAlone/256/process_time"),
		"x", "<= 2");
	Row("--record on / off, 1920x1080",
		ratio("Recording/1920/1080/1/iterations:4/process_time",
			"Recording/1920/1080/0/iterations:4/process_time"), "x", "<= 1.5");
	Row("--record on / off, 3840x2160",
		ratio("Recording/3840/2160/1/iterations:2/process_time",
			"Recording/3840/2160/0/iterations:2/process_time"), "x",
		"(reported)");
	benchmark::Shutdown();
	return 0;
}
