#ifndef BAR_LEVELS_H
#define BAR_LEVELS_H

#include <SupportDefs.h>

#include <array>
#include <vector>

// The add-ons' bar rule, written out again from its definition so that the
// host's magnitudes are measured the way they are drawn.
std::array<int32, 32> BarLevels(const uint16* magnitudes);

struct LevelFigures {
	std::array<double, 32> median;
	std::array<double, 32> topShare;	// share of buffers at level 14
};

// Runs stereo 16-bit audio through the analyzer in buffers of the given
// size and gathers every bar's levels.
LevelFigures MeasureLevels(const std::vector<int16>& stereo, int32 bufferFrames);

// Pink noise, mono copied to both channels, at the given RMS in dB of full
// scale, from a fixed seed.
std::vector<int16> PinkNoise(int32 frames, double rmsDecibels);

#endif
