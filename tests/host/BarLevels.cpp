/*
 * Makes test audio and measures how it moves the 32 bars. The generators build mono floats, the
 * noises from a random spectrum in ShapedNoise, and end in ToStereo, which sets the loudness and
 * writes interleaved 16-bit stereo. PlayLevels feeds such audio to a fresh HostController buffer
 * by buffer, and BarLevels turns each buffer's magnitudes into levels. Figures then condenses
 * those levels bar by bar for PrintFigures.
 */
#include "BarLevels.h"

#include <BarLayout.h>
#include <delivery/HostController.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>


Bars
BarLevels(const uint16* magnitudes)
{
	Bars levels;
	// The bin index runs on from bar to bar, so the magnitudes must cover the bins of all 32 bars
	// together.
	int32 bin = 0;
	for (int32 bar = 0; bar < 32; bar++) {
		uint32 sum = 0;
		for (int32 i = 0; i < BarLayout::BinsForBar(bar); i++)
			sum += magnitudes[bin++];
		levels[bar] = BarLayout::LevelOf(bar, sum);
	}
	return levels;
}


std::vector<Bars>
PlayLevels(const std::vector<int16>& stereo, int32 bufferFrames, bool adaptive,
	int32 rate)
{
	// Nothing is stored, so the folder is never made.
	HostController controller("/nonexistent/orphix-test");
	controller.SetAdaptiveLevels(adaptive);
	controller.StartStream(rate);
	std::vector<Bars> levels;
	size_t frames = stereo.size() / 2;
	// A last piece shorter than a buffer is dropped: 882000 frames in buffers of 1024 give 861
	// entries and leave 336 frames unplayed.
	for (size_t start = 0; start + bufferFrames <= frames;
		 start += bufferFrames) {
		const int16* buffer = &stereo[start * 2];
		controller.SetBuffer(buffer, bufferFrames);
		levels.push_back(BarLevels(controller.GetFFTForBuffer(buffer, 3)));
		controller.ClearBuffer();
	}
	return levels;
}


LevelFigures
Figures(const std::vector<Bars>& levels)
{
	LevelFigures figures;
	for (int32 bar = 0; bar < 32; bar++) {
		std::vector<int32> values;
		for (const Bars& bars : levels)
			values.push_back(bars[bar]);
		// Without any buffers, the median and back() would read outside the vector and the share
		// would divide by zero.
		if (values.empty()) {
			figures.median[bar] = figures.topShare[bar] = 0;
			figures.highest[bar] = 0;
			continue;
		}
		std::sort(values.begin(), values.end());
		size_t n = values.size();
		// An even count averages the middle two: 2, 3, 6, 9 gives 4.5, where integer division
		// would give 4.
		figures.median[bar] = n % 2 ? values[n / 2]
									: (values[n / 2 - 1] + values[n / 2]) / 2.0;
		figures.topShare[bar] = (double)std::count(values.begin(), values.end(),
									14)
			/ n;
		figures.highest[bar] = values.back();
	}
	return figures;
}


void
PrintFigures(const std::string& what, const LevelFigures& figures)
{
	std::string medians, tops;
	for (int32 bar = 0; bar < 32; bar++) {
		char text[32];
		snprintf(text, sizeof(text), " %g", figures.median[bar]);
		medians += text;
		snprintf(text, sizeof(text), " %.0f", figures.topShare[bar] * 100);
		tops += text;
	}
	printf("%s medians:%s\n%s %% at 14:%s\n", what.c_str(), medians.c_str(),
		what.c_str(), tops.c_str());
}


LevelFigures
MeasureLevels(const std::vector<int16>& stereo, int32 bufferFrames,
	bool adaptive)
{
	return Figures(PlayLevels(stereo, bufferFrames, adaptive));
}


// Noise of the given spectral amplitude (by frequency as a share of the
// rate), random phases, scaled to unit RMS.
static std::vector<float>
ShapedNoise(int32 frames, uint32 seed,
	const std::function<double(double)>& amplitude)
{
	// The transform length is the next power of two, so 882000 frames take 1048576, of which the
	// first 882000 are returned.
	int32 size = 1;
	while (size < frames)
		size *= 2;
	float* signal = fftwf_alloc_real(size);
	fftwf_complex* spectrum = fftwf_alloc_complex(size / 2 + 1);
	fftwf_plan plan = fftwf_plan_dft_c2r_1d(size, spectrum, signal,
		FFTW_ESTIMATE);

	std::mt19937 random(seed);
	std::uniform_real_distribution<float> phase(0, 2 * M_PI);
	// No constant offset; starting the loop at 1 also keeps 1 / sqrt(f) from being asked for f =
	// 0.
	spectrum[0][0] = spectrum[0][1] = 0;
	for (int32 k = 1; k <= size / 2; k++) {
		float a = (float)amplitude((double)k / size);
		float p = phase(random);
		spectrum[k][0] = a * std::cos(p);
		spectrum[k][1] = a * std::sin(p);
	}
	fftwf_execute(plan);

	// FFTW's inverse is unnormalised, so the scale comes from the measured power. An empty
	// spectrum stays silent instead of dividing by zero.
	double power = 0;
	for (int32 i = 0; i < size; i++)
		power += (double)signal[i] * signal[i];
	double gain = power > 0 ? 1 / std::sqrt(power / size) : 0;
	std::vector<float> result(frames);
	for (int32 i = 0; i < frames; i++)
		result[i] = (float)(signal[i] * gain);
	fftwf_destroy_plan(plan);
	fftwf_free(signal);
	fftwf_free(spectrum);
	return result;
}


// Full scale is 1; the RMS of the samples where sounding is true, or of all.
static std::vector<int16>
ToStereo(const std::vector<float>& mono, double rmsDecibels,
	const std::vector<bool>* sounding = NULL)
{
	double power = 0;
	size_t count = 0;
	for (size_t i = 0; i < mono.size(); i++) {
		if (sounding == NULL || (*sounding)[i]) {
			power += (double)mono[i] * mono[i];
			count++;
		}
	}
	// -20 dB asks for an RMS of 0.1. With nothing sounding, power is 0 as well, so the division by
	// count is not reached.
	double gain = power > 0
		? std::pow(10.0, rmsDecibels / 20) / std::sqrt(power / count)
		: 0;
	std::vector<int16> stereo(mono.size() * 2);
	for (size_t i = 0; i < mono.size(); i++) {
		double value = std::clamp(mono[i] * gain * 32767, -32768.0, 32767.0);
		stereo[2 * i] = stereo[2 * i + 1] = (int16)std::lround(value);
	}
	return stereo;
}


std::vector<int16>
PinkNoise(int32 frames, double rmsDecibels)
{
	return ToStereo(ShapedNoise(frames, 20261221,
						[](double f) { return 1 / std::sqrt(f); }),
		rmsDecibels);
}


std::vector<int16>
WhiteNoise(int32 frames, double rmsDecibels)
{
	return ToStereo(ShapedNoise(frames, 7, [](double) { return 1.0; }),
		rmsDecibels);
}


std::vector<int16>
Tone(double hertz, double peakDecibels, int32 frames, int32 rate)
{
	std::vector<float> mono(frames);
	for (int32 i = 0; i < frames; i++)
		mono[i] = (float)std::sin(2 * M_PI * hertz * i / rate);
	// A sine's RMS is 3 dB below its peak.
	return ToStereo(mono, peakDecibels - 10 * std::log10(2.0));
}


std::vector<int16>
MusicLike(int32 frames, double rmsDecibels, double tiltPerOctave, int32 rate)
{
	// Each band comes back at unit RMS, so the tilt shapes the spectrum only inside a band; the
	// balance between bands is set by the weights in the mix below.
	auto band = [&](uint32 seed, double low, double high) {
		return ShapedNoise(frames, seed, [=](double share) {
			double hertz = share * rate;
			if (hertz < low || hertz >= high)
				return 0.0;
			double a = 1 / std::sqrt(share);
			// One octave up, at 4000 Hz, a tilt of 6 dB halves the amplitude.
			if (hertz > 2000)
				a *= std::pow(10.0,
					-tiltPerOctave * std::log2(hertz / 2000) / 20);
			return a;
		});
	};
	std::vector<float> bass = band(1, 20, 250);
	std::vector<float> middle = band(2, 250, 4000);
	std::vector<float> treble = band(3, 4000, 22050);

	// 120 beats a minute: a kick on each beat, hats on each half beat, the
	// middle held with a little accent; phrases of 4 s swell by 6 dB.
	const double beat = 0.5;
	std::vector<float> mono(frames);
	std::vector<bool> sounding(frames);
	for (int32 i = 0; i < frames; i++) {
		double t = (double)i / rate;
		// sounding stays false here, which keeps the pause out of the RMS that ToStereo measures.
		if (std::fmod(t, 6.0) >= 5.0) {
			mono[i] = 0;
			continue;
		}
		sounding[i] = true;
		// The time since the last beat drives the decay: the bass weight starts at 1.75 and is
		// almost down to 0.25 by the next beat.
		double kick = std::exp(-std::fmod(t, beat) / 0.08);
		double hat = std::exp(-std::fmod(t, beat / 2) / 0.03);
		double held = 0.6 + 0.4 * std::exp(-std::fmod(t, beat) / 0.25);
		// Rises from -6 dB at t = 0 to 0 dB at 2 s and falls back by 4 s.
		double phrase = std::pow(10.0,
			(3 - 3 * std::cos(2 * M_PI * t / 4)) / 20 - 6.0 / 20);
		mono[i] = (float)(phrase
			* (bass[i] * (0.25 + 1.5 * kick) + middle[i] * held
				+ treble[i] * (0.3 + 1.2 * hat)));
	}
	return ToStereo(mono, rmsDecibels, &sounding);
}
