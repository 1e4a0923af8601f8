#include "delivery/LevelShaper.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <BarLayout.h>

using BarLayout::BinsForBar;
using BarLayout::LevelDivisor;


// Levels are kDecibelsPerLevel dB apart, level 0 where a bar's shaped dB
// plus the gain is 0. The gain puts the loudness it follows, the loudest bar
// smoothed over a few seconds, at kTargetLevel; peaks above it reach the top
// now and then. A bar that would stand beyond kPinLevel pulls the gain down
// within a few buffers. kMaxGain caps how far a quiet stream is lifted, so
// that hiss stays near the floor and silence is silence.
static const float kDecibelsPerLevel = 3.0f;
static const float kTargetLevel = 12.0f;
static const float kPinLevel = 15.0f;
static const float kMaxGain = 62.0f;
static const float kLouderSeconds = 1.0f;
static const float kQuieterSeconds = 3.0f;
static const float kPinSeconds = 0.04f;
// Buffers whose loudest bar is below this teach the gain and balance nothing:
// pauses and fades keep the sensitivity of the music around them.
static const float kGateDecibels = -100.0f;

// Balance: each bar's long-term level is pulled part of the way towards the
// mean of all bars, never all the way, so a tone stays a tone.
static const float kBalanceSeconds = 8.0f;
static const float kBalanceShare = 0.6f;
static const float kMaxBalance = 9.0f;
static const float kBalanceRange = 45.0f;

// Above this frequency music typically falls faster than 1/f.
static const float kTiltStartHertz = 2000.0f;
static const float kTiltPerOctave = 3.0f;

// Levels per second squared: the top to 0 in about 0.35 s.
static const float kGravity = 230.0f;

// A bin quieter than this counts as silent; the analyzer's floor is far below.
static const float kSilentPower = 1e-15f;
static const float kNoSound = -1000.0f;


// 2 to the x for x from -126 up: the exponent's bits and a polynomial for
// the fraction, within 2e-4 of the true value. Without a branch the loop
// over the bins vectorizes; the library's exp costs more than the transform.
static inline float
Exp2(float x)
{
	float shifted = x + 127.0f;
	int32 exponent = (int32)shifted;
	float f = shifted - (float)exponent;
	float fraction = 1.0f
		+ f
			* (0.69314718f
				+ f
					* (0.24022651f
						+ f
							* (0.05550411f
								+ f * (0.00961813f + f * 0.00133336f))));
	return fraction * std::bit_cast<float>((uint32)exponent << 23);
}


static float
Follow(float value, float target, float seconds, float dt)
{
	return value + (target - value) * (1.0f - std::exp(-dt / seconds));
}


LevelShaper::LevelShaper()
{
	Reset(44100);
}


void
LevelShaper::Reset(int32 sampleRate)
{
	fRate = sampleRate > 0 ? sampleRate : 44100;
	// Pink noise, power 1/k per bin, comes out flat; above kTiltStartHertz
	// the bars are lifted by kTiltPerOctave more.
	int32 bin = 0;
	for (int32 bar = 0; bar < kBars; bar++) {
		int32 count = BinsForBar(bar);
		double pink = 0;
		for (int32 i = 0; i < count; i++)
			pink += 1.0 / std::max<int32>(bin + i, 1);
		double hertz = (bin + (count - 1) / 2.0) * fRate / 512;
		double octaves = std::max(0.0,
			std::log2(std::max(hertz, 1.0) / kTiltStartHertz));
		fPrior[bar] = (float)(-10 * std::log10(pink)
			+ kTiltPerOctave * octaves);
		bin += count;
	}

	fHeard = false;
	fReference = 0;
	fGain = kMaxGain;
	fBalanceCount = 0;
	std::fill(fLongTerm, fLongTerm + kBars, 0.0f);
	std::fill(fBalance, fBalance + kBars, 0.0f);
	std::fill(fShown, fShown + kBars, 0.0f);
	std::fill(fSpeed, fSpeed + kBars, 0.0f);
	std::fill(fBarPower, fBarPower + kBars, 0.0f);
}


void
LevelShaper::Shape(const float decibels[kBins], int32 frames,
	uint16 magnitudes[kBins])
{
	const float dt = (float)std::max<int32>(frames, 1) / fRate;
	const float toPower = (float)(M_LN10 / M_LN2 / 10);

	float power[kBins];
	for (int32 k = 0; k < kBins; k++)
		power[k] = Exp2(decibels[k] * toPower);

	float level[kBars];
	float loudest = kNoSound;
	int32 bin = 0;
	for (int32 bar = 0; bar < kBars; bar++) {
		float sum = 0;
		for (int32 i = 0, count = BinsForBar(bar); i < count; i++)
			sum += power[bin++];
		fBarPower[bar] = sum;
		level[bar] = sum > kSilentPower ? 10 * std::log10(sum) + fPrior[bar]
										: kNoSound;
		loudest = std::max(loudest, level[bar] + fBalance[bar]);
	}

	bool sound = loudest > kGateDecibels;
	if (sound) {
		if (!fHeard)
			fReference = loudest;
		else {
			fReference = Follow(fReference, loudest,
				loudest > fReference ? kLouderSeconds : kQuieterSeconds, dt);
		}
		fHeard = true;
	}
	fGain = std::min(kMaxGain, kTargetLevel * kDecibelsPerLevel - fReference);
	if (!fHeard)
		fGain = kMaxGain;

	float highest = (loudest + fGain) / kDecibelsPerLevel;
	if (sound && highest > kPinLevel) {
		float over = (highest - kPinLevel) * kDecibelsPerLevel;
		fReference += over * (1.0f - std::exp(-dt / kPinSeconds));
		fGain = std::min(kMaxGain,
			kTargetLevel * kDecibelsPerLevel - fReference);
	}

	for (int32 bar = 0; bar < kBars; bar++) {
		float wanted = (level[bar] + fBalance[bar] + fGain) / kDecibelsPerLevel;
		wanted = std::clamp(wanted, 0.0f, (float)kTopLevel);
		if (wanted >= fShown[bar]) {
			fShown[bar] = wanted;
			fSpeed[bar] = 0;
		} else {
			fSpeed[bar] += kGravity * dt;
			fShown[bar] = std::max(wanted, fShown[bar] - fSpeed[bar] * dt);
		}
	}

	// The balance learns after it is applied, so that this buffer's own
	// sound does not flatten itself.
	if (sound) {
		fBalanceCount++;
		float rate = std::max(1.0f - std::exp(-dt / kBalanceSeconds),
			1.0f / fBalanceCount);
		float mean = 0;
		for (int32 bar = 0; bar < kBars; bar++) {
			float heard = std::max(level[bar], loudest - kBalanceRange);
			fLongTerm[bar] += (heard - fLongTerm[bar]) * rate;
			mean += fLongTerm[bar];
		}
		mean /= kBars;
		for (int32 bar = 0; bar < kBars; bar++) {
			fBalance[bar] = std::clamp(kBalanceShare * (mean - fLongTerm[bar]),
				-kMaxBalance, kMaxBalance);
		}
	}

	_Write(power, magnitudes);
}


// Each bar's sum is set so that the add-ons' rule reads back its level,
// shared among its bins as their power is; bins past the bars follow the
// last bar's scale.
void
LevelShaper::_Write(const float* power, uint16* magnitudes) const
{
	int32 bin = 0;
	float factor = 0;
	for (int32 bar = 0; bar < kBars; bar++) {
		int32 count = BinsForBar(bar);
		int32 total = (int32)(fShown[bar] * LevelDivisor(bar));
		float sum = fBarPower[bar];
		int32 given = 0;
		if (sum > kSilentPower) {
			factor = total / sum;
			for (int32 i = 0; i < count; i++) {
				int32 value = std::min((int32)(power[bin + i] * factor), 65535);
				magnitudes[bin + i] = (uint16)value;
				given += value;
			}
		} else {
			factor = 0;
			int32 value = std::min(total / count, 65535);
			for (int32 i = 0; i < count; i++)
				magnitudes[bin + i] = (uint16)value;
			given = value * count;
		}
		// What rounding and the uint16 limit left out goes where it fits.
		for (int32 i = 0; i < count && given < total; i++) {
			int32 add = std::min(65535 - magnitudes[bin + i], total - given);
			magnitudes[bin + i] += (uint16)add;
			given += add;
		}
		bin += count;
	}
	for (; bin < kBins; bin++)
		magnitudes[bin] = (uint16)std::min(power[bin] * factor, 65535.0f);
}
