#ifndef BAR_LEVELS_H
#define BAR_LEVELS_H

#include <SupportDefs.h>

#include <array>
#include <string>
#include <vector>

typedef std::array<int32, 32> Bars;

// The bars as the add-ons draw them, so that the host's magnitudes are
// measured the way they are seen.
Bars BarLevels(const uint16* magnitudes);

// Every buffer's bars as the add-ons draw them, the stereo 16-bit audio cut
// into buffers of the given size and handed out by GetFFTForBuffer as a song
// of its own at the given rate.
std::vector<Bars> PlayLevels(const std::vector<int16>& stereo,
	int32 bufferFrames, bool adaptive, int32 rate = 44100);

struct LevelFigures {
	std::array<double, 32> median;
	std::array<double, 32> topShare;	// share of buffers at level 14
	std::array<int32, 32> highest;
};

LevelFigures Figures(const std::vector<Bars>& levels);
// "<what> medians: ..." and "<what> % at 14: ..." on standard output, for
// the tables in the README.
void PrintFigures(const std::string& what, const LevelFigures& figures);
LevelFigures MeasureLevels(const std::vector<int16>& stereo, int32 bufferFrames,
	bool adaptive = false);

// Generated test material, mono copied to both channels, from fixed seeds.
// RMS levels are in dB of full scale.
std::vector<int16> PinkNoise(int32 frames, double rmsDecibels);
std::vector<int16> WhiteNoise(int32 frames, double rmsDecibels);
std::vector<int16> Tone(double hertz, double peakDecibels, int32 frames,
	int32 rate = 44100);
// Pink noise tilted down by a further tiltPerOctave dB above 2 kHz, in three
// bands with beats of their own (bass on the beat, highs on the half beats),
// phrases that swell and fade, and a second's pause every 6 seconds. The RMS
// is that of the sounding parts.
std::vector<int16> MusicLike(int32 frames, double rmsDecibels,
	double tiltPerOctave, int32 rate = 44100);

// The music both level modes are measured on: quiet and dark to loud and
// bright.
struct MusicCase {
	double decibels;
	double tiltPerOctave;
};
static const MusicCase kMusicCases[] = {{-30, 6}, {-20, 4.5}, {-10, 3}};

#endif
