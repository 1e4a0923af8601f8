#include "BarLevels.h"

#include <DemoTune.h>

#include <gtest/gtest.h>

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
