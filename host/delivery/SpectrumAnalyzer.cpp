#include "delivery/SpectrumAnalyzer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>
#include <new>

#include <BarLayout.h>

using BarLayout::BinsForBar;
using BarLayout::kBarCount;
using BarLayout::LevelDivisor;

// The mapping. The add-ons sum the bins of each of their 32 bars and divide
// by the bar's LevelDivisor, the bars taking different numbers of bins, so
// the same value means a very different bar height in different bars. Each
// bin is therefore scaled by the bar's divisor over its bin count, so that
// a value of "bar level" units reads back as that level:
//   value = units * LevelDivisor(bar) / BinsForBar(bar)
// and units come from the level in dB: tilted up by 3 dB per octave (10
// log10 of the bin number) to undo the 1/f slope of music and pink noise,
// then kDecibelsPerLevel dB per level above kFloorDecibels. Pink noise at
// -20 dBFS RMS lands near level 7 in every bar; a full-scale tone tops out.
// Bins past the 163 the bars read use the last bar's scale.
static const float kFloorDecibels = -51.0f;
static const float kDecibelsPerLevel = 3.0f;

// fftw's planner is not thread-safe.
static std::mutex sPlannerLock;


// Per bin, the mapping folded into one line: value = (dB + offset) * gain,
// the tilt and the floor in offset, the bar's scale over kDecibelsPerLevel
// in gain.
struct BinMapping {
	float offset[SpectrumAnalyzer::kBins];
	float gain[SpectrumAnalyzer::kBins];

	BinMapping()
	{
		int32 bin = 0;
		float last = 1;
		for (int32 bar = 0; bar < kBarCount; bar++) {
			int32 count = BinsForBar(bar);
			last = (float)LevelDivisor(bar) / count;
			for (int32 i = 0; i < count && bin < SpectrumAnalyzer::kBins; i++)
				Set(bin++, last);
		}
		while (bin < SpectrumAnalyzer::kBins)
			Set(bin++, last);
	}

	void Set(int32 bin, float scale)
	{
		// Bin 0 has no octave of its own; it shares bin 1's tilt.
		float tilt = 10.0f * std::log10((float)std::max<int32>(bin, 1));
		offset[bin] = tilt - kFloorDecibels;
		gain[bin] = scale / kDecibelsPerLevel;
	}

	uint16 Map(int32 bin, float decibels) const
	{
		float value = (decibels + offset[bin]) * gain[bin];
		if (!(value > 0))
			return 0;
		if (value >= 65535.0f)
			return 65535;
		return (uint16)(int32)(value + 0.5f);
	}
};

static const BinMapping sMapping;


// ln x for the positive, normal floats of a power spectrum: the exponent's
// bits and the odd series of ln((1 + s) / (1 - s)) for the rest, within
// 1e-5 of the library's logf. Without a call the loop over the bins
// vectorizes. 0 and denormals give about -88, below any level shown.
static inline float
FastLog(float x)
{
	// The rest falls in [sqrt(1/2), sqrt(2)), where the series is short.
	const uint32 kSqrtHalf = 0x3f3504f3;
	uint32 shifted = std::bit_cast<uint32>(x) - kSqrtHalf;
	int32 exponent = (int32)shifted >> 23;
	float rest = std::bit_cast<float>((shifted & 0x007fffff) + kSqrtHalf);
	float s = (rest - 1.0f) / (rest + 1.0f);
	float s2 = s * s;
	float series = 2.0f * s
		* (1.0f
			+ s2
				* (1.0f / 3
					+ s2 * (1.0f / 5 + s2 * (1.0f / 7 + s2 * (1.0f / 9)))));
	return (float)exponent * 0.693147181f + series;
}


uint16
SpectrumAnalyzer::MapBin(int32 bin, float decibels)
{
	if (bin < 0 || bin >= kBins)
		return 0;
	return sMapping.Map(bin, decibels);
}


SpectrumAnalyzer::SpectrumAnalyzer()
	:
	fInput(fftwf_alloc_real(kSize)),
	fOutput(fftwf_alloc_complex(kSize / 2 + 1)),
	fPlan(NULL)
{
	if (fInput != NULL && fOutput != NULL) {
		std::lock_guard<std::mutex> guard(sPlannerLock);
		fPlan = fftwf_plan_dft_r2c_1d(kSize, fInput, fOutput, FFTW_ESTIMATE);
	}
	// FFTW reports a failed allocation by NULL; the player's answer to
	// any failed allocation is the exception.
	if (fPlan == NULL) {
		fftwf_free(fInput);
		fftwf_free(fOutput);
		throw std::bad_alloc();
	}
	for (int32 i = 0; i < kSize; i++)
		fWindow[i] = 0.5f - 0.5f * std::cos(2 * M_PI * i / kSize);
	std::fill(fDecibels, fDecibels + kBins, -200.0f);
}


SpectrumAnalyzer::~SpectrumAnalyzer()
{
	{
		std::lock_guard<std::mutex> guard(sPlannerLock);
		fftwf_destroy_plan(fPlan);
	}
	fftwf_free(fInput);
	fftwf_free(fOutput);
}


void
SpectrumAnalyzer::Compute(const int16* samples, int32 frames,
	uint16 magnitudes[kBins])
{
	int32 used = std::min<int32>(std::max<int32>(frames, 0), kSize);
	int32 pad = kSize - used;
	const int16* last = samples + 2 * (frames - used);
	for (int32 i = 0; i < pad; i++)
		fInput[i] = 0;
	for (int32 i = 0; i < used; i++) {
		float mono = (last[2 * i] + last[2 * i + 1]) / 65536.0f;
		fInput[pad + i] = mono * fWindow[pad + i];
	}
	fftwf_execute(fPlan);

	// A Hann window's gain is 1/2, so 4/N turns |X| into a sine's amplitude;
	// its level in dB comes from the power, without a square root.
	const float norm = 4.0f / kSize;
	const float normDecibels = 20.0f * std::log10(norm);
	const float decibelsPerLn = 10.0f / (float)M_LN10;
	float power[kBins];
	for (int32 k = 0; k < kBins; k++)
		power[k] = fOutput[k][0] * fOutput[k][0]
			+ fOutput[k][1] * fOutput[k][1];
	// The floor is -200 dB; below it, down to a power of 0, whatever the
	// logarithm makes of it is lower still.
	for (int32 k = 0; k < kBins; k++) {
		float db = decibelsPerLn * FastLog(power[k]) + normDecibels;
		fDecibels[k] = std::max(db, -200.0f);
	}
	if (magnitudes != NULL) {
		for (int32 k = 0; k < kBins; k++)
			magnitudes[k] = sMapping.Map(k, fDecibels[k]);
	}
}
