#include "BarLevels.h"

#include <sources/DemoTune.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>


// Prints the figures and checks the range every bar must move through: a
// median from 3 to 11, and no more than a quarter of the buffers at the top.
static void
CheckFigures(const char* what, const LevelFigures& figures)
{
	PrintFigures(what, figures);
	for (int32 bar = 0; bar < 32; bar++) {
		EXPECT_GE(figures.median[bar], 3) << what << " bar " << bar;
		EXPECT_LE(figures.median[bar], 11) << what << " bar " << bar;
		EXPECT_LE(figures.topShare[bar], 0.25) << what << " bar " << bar;
	}
}


TEST(MagnitudeLevels, PinkNoiseAtMinus20dBFS)
{
	CheckFigures("pink noise", MeasureLevels(PinkNoise(44100 * 20, -20), 1024));
}


TEST(MagnitudeLevels, DemoTune)
{
	DemoTune demo;
	std::vector<int16> samples((size_t)demo.CountFrames() * 2);
	ASSERT_EQ(demo.Read(samples.data(), demo.CountFrames()),
		demo.CountFrames());
	CheckFigures("demo", MeasureLevels(samples, 1024));
}


// Fixed levels are absolute, 3 dB each: the same music 20 dB quieter reads
// 6 or 7 levels lower, and what is quiet stays dark.
TEST(MagnitudeLevels, FixedLevelsAreAbsolute)
{
	std::vector<LevelFigures> music;
	for (const MusicCase& c : kMusicCases) {
		music.push_back(
			MeasureLevels(MusicLike(44100 * 20, c.decibels, c.tiltPerOctave),
				1024));
		PrintFigures("fixed, music " + std::to_string((int)c.decibels)
				+ " dBFS",
			music.back());
	}
	// Bars 0 to 9 lie below 2 kHz, where the three are alike; bar 5 stops
	// at 9, its single bin's uint16 limit.
	for (int32 bar = 1; bar < 10; bar++) {
		if (bar == 5)
			continue;
		double step = music[2].median[bar] - music[0].median[bar];
		EXPECT_GE(step, 6) << "bar " << bar;
		EXPECT_LE(step, 7) << "bar " << bar;
	}

	LevelFigures tone = MeasureLevels(Tone(1000, -20, 44100 * 4), 1024);
	PrintFigures("fixed, tone -20 dBFS", tone);
	EXPECT_EQ(std::max_element(tone.median.begin(), tone.median.end())
			- tone.median.begin(),
		6);
	LevelFigures hiss = MeasureLevels(WhiteNoise(44100 * 10, -70), 1024);
	PrintFigures("fixed, hiss -70 dBFS", hiss);
	EXPECT_EQ(*std::max_element(hiss.highest.begin(), hiss.highest.end()), 0);
}
