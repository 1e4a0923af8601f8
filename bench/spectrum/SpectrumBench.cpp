/*
 * Times the spectrum work done for one audio buffer, first through the controller, with adaptive
 * levels off and on, then the level shaping by itself. Both walk through the same demo samples,
 * made once, and start over at the end.
 */
#include <benchmark/benchmark.h>

#include <sources/DemoTune.h>
#include <delivery/HostController.h>
#include <delivery/LevelShaper.h>
#include <delivery/SpectrumAnalyzer.h>

#include <vector>

namespace {

const int32 kFrames = 1024;


// The demo in 1024-frame buffers, so that the levels move as in a run.
const std::vector<int16>&
Demo()
{
	static std::vector<int16> samples;
	if (samples.empty()) {
		DemoTune demo;
		samples.resize((size_t)demo.CountFrames() * 2);
		demo.Read(samples.data(), demo.CountFrames());
	}
	return samples;
}


// One buffer as the player delivers it: set, asked for once, cleared.
void
BM_GetFFTForBuffer(benchmark::State& state)
{
	const std::vector<int16>& samples = Demo();
	// Two samples make a frame, and a last partial buffer is left out: 2500 frames give 2 buffers
	// and drop 452 frames, so no index passes the end.
	size_t buffers = samples.size() / 2 / kFrames;
	HostController controller("/nonexistent/orphix-bench");
	controller.SetAdaptiveLevels(state.range(0) != 0);
	controller.StartStream(44100);
	size_t next = 0;
	for (auto _ : state) {
		const int16* buffer = &samples[next * kFrames * 2];
		controller.SetBuffer(buffer, kFrames);
		benchmark::DoNotOptimize(controller.GetFFTForBuffer(buffer, 3));
		controller.ClearBuffer();
		next = (next + 1) % buffers;
	}
	state.SetLabel(state.range(0) ? "adaptive" : "fixed");
}
BENCHMARK(BM_GetFFTForBuffer)->Arg(0)->Arg(1);


// The adaptive shaping alone, after the transform.
void
BM_LevelShaper(benchmark::State& state)
{
	const std::vector<int16>& samples = Demo();
	size_t buffers = samples.size() / 2 / kFrames;
	std::vector<std::vector<float>> decibels;
	SpectrumAnalyzer analyzer;
	uint16 magnitudes[SpectrumAnalyzer::kBins];
	// The transforms are done beforehand to keep them out of the timing. Each result is copied,
	// since the analyzer is used again for the next buffer.
	for (size_t i = 0; i < buffers; i++) {
		analyzer.Compute(&samples[i * kFrames * 2], kFrames, magnitudes);
		decibels.emplace_back(analyzer.Decibels(),
			analyzer.Decibels() + SpectrumAnalyzer::kBins);
	}
	LevelShaper shaper;
	size_t next = 0;
	for (auto _ : state) {
		shaper.Shape(decibels[next].data(), kFrames, magnitudes);
		benchmark::DoNotOptimize(magnitudes);
		next = (next + 1) % buffers;
	}
}
BENCHMARK(BM_LevelShaper);

}	// namespace
