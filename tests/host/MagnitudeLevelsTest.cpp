#include "BarLevels.h"

#include <DemoTune.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>


// Prints the figures and checks the range every bar must move through: a
// median from 3 to 11, and no more than a quarter of the buffers at the top.
static void
CheckFigures(const char* what, const LevelFigures& figures)
{
	std::string medians, tops;
	for (int32 bar = 0; bar < 32; bar++) {
		char text[32];
		snprintf(text, sizeof(text), " %g", figures.median[bar]);
		medians += text;
		snprintf(text, sizeof(text), " %.0f", figures.topShare[bar] * 100);
		tops += text;
	}
	printf("%s medians:%s\n%s %% at 14:%s\n", what, medians.c_str(), what,
		tops.c_str());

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
	ASSERT_EQ(demo.Read(samples.data(), demo.CountFrames()), demo.CountFrames());
	CheckFigures("demo", MeasureLevels(samples, 1024));
}


static void
Print(const std::string& what, const LevelFigures& figures)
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


// Fixed levels are absolute, 3 dB each: the same music 20 dB quieter reads
// 6 or 7 levels lower, and what is quiet stays dark.
TEST(MagnitudeLevels, FixedLevelsAreAbsolute)
{
	struct Case {
		double decibels;
		double tilt;
	} cases[] = {{-30, 6}, {-20, 4.5}, {-10, 3}};
	std::vector<LevelFigures> music;
	for (const Case& c : cases) {
		music.push_back(MeasureLevels(MusicLike(44100 * 20, c.decibels, c.tilt),
			1024));
		Print("music " + std::to_string((int)c.decibels) + " dBFS",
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
	Print("tone -20 dBFS", tone);
	EXPECT_EQ(std::max_element(tone.median.begin(), tone.median.end())
		- tone.median.begin(), 6);
	LevelFigures hiss = MeasureLevels(WhiteNoise(44100 * 10, -70), 1024);
	Print("hiss -70 dBFS", hiss);
	EXPECT_EQ(*std::max_element(hiss.highest.begin(), hiss.highest.end()), 0);
}
