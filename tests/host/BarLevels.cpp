#include "BarLevels.h"

#include <SpectrumAnalyzer.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <random>


std::array<int32, 32>
BarLevels(const uint16* magnitudes)
{
	std::array<int32, 32> levels;
	int32 bin = 0;
	for (int32 bar = 0; bar < 32; bar++) {
		int32 count = bar < 5 ? 2 : bar / 3;
		uint32 sum = 0;
		for (int32 i = 0; i < count; i++)
			sum += magnitudes[bin++];
		levels[bar] = std::min<int32>(14, sum / (2048 - 50 * bar) / 4);
	}
	return levels;
}


LevelFigures
MeasureLevels(const std::vector<int16>& stereo, int32 bufferFrames)
{
	SpectrumAnalyzer analyzer;
	std::array<std::vector<int32>, 32> seen;
	uint16 magnitudes[SpectrumAnalyzer::kBins];
	size_t frames = stereo.size() / 2;
	for (size_t start = 0; start + bufferFrames <= frames;
			start += bufferFrames) {
		analyzer.Compute(&stereo[start * 2], bufferFrames, magnitudes);
		std::array<int32, 32> levels = BarLevels(magnitudes);
		for (int32 bar = 0; bar < 32; bar++)
			seen[bar].push_back(levels[bar]);
	}

	LevelFigures figures;
	for (int32 bar = 0; bar < 32; bar++) {
		std::vector<int32>& values = seen[bar];
		if (values.empty()) {
			figures.median[bar] = 0;
			figures.topShare[bar] = 0;
			continue;
		}
		std::sort(values.begin(), values.end());
		size_t n = values.size();
		figures.median[bar] = n % 2 ? values[n / 2]
			: (values[n / 2 - 1] + values[n / 2]) / 2.0;
		figures.topShare[bar] = (double)std::count(values.begin(),
			values.end(), 14) / n;
	}
	return figures;
}


std::vector<int16>
PinkNoise(int32 frames, double rmsDecibels)
{
	// Shaped in the frequency domain: amplitude 1/sqrt(f), random phases.
	int32 size = 1;
	while (size < frames)
		size *= 2;
	float* signal = fftwf_alloc_real(size);
	fftwf_complex* spectrum = fftwf_alloc_complex(size / 2 + 1);
	fftwf_plan plan = fftwf_plan_dft_c2r_1d(size, spectrum, signal,
		FFTW_ESTIMATE);

	std::mt19937 random(20261221);
	std::uniform_real_distribution<float> phase(0, 2 * M_PI);
	spectrum[0][0] = spectrum[0][1] = 0;
	for (int32 k = 1; k <= size / 2; k++) {
		float amplitude = 1.0f / std::sqrt((float)k);
		float p = phase(random);
		spectrum[k][0] = amplitude * std::cos(p);
		spectrum[k][1] = amplitude * std::sin(p);
	}
	fftwf_execute(plan);

	double power = 0;
	for (int32 i = 0; i < size; i++)
		power += (double)signal[i] * signal[i];
	double gain = std::pow(10.0, rmsDecibels / 20) * 32767
		/ std::sqrt(power / size);

	std::vector<int16> stereo((size_t)frames * 2);
	for (int32 i = 0; i < frames; i++) {
		double value = std::clamp(signal[i] * gain, -32768.0, 32767.0);
		stereo[2 * i] = stereo[2 * i + 1] = (int16)std::lround(value);
	}
	fftwf_destroy_plan(plan);
	fftwf_free(signal);
	fftwf_free(spectrum);
	return stereo;
}
