#include <BarLayout.h>
#include <delivery/SpectrumAnalyzer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>


static std::vector<int16>
Sine(double bin, double amplitude, int32 frames)
{
	std::vector<int16> stereo((size_t)frames * 2);
	for (int32 i = 0; i < frames; i++) {
		int16 value = (int16)std::lround(
			amplitude * 32767 * std::sin(2 * M_PI * bin * i / 512));
		stereo[2 * i] = stereo[2 * i + 1] = value;
	}
	return stereo;
}


TEST(SpectrumAnalyzer, SilenceIsZeroAndASineHasItsLevel)
{
	SpectrumAnalyzer analyzer;
	uint16 magnitudes[SpectrumAnalyzer::kBins];
	std::vector<int16> silence(2048, 0);
	analyzer.Compute(silence.data(), 1024, magnitudes);
	EXPECT_EQ(*std::max_element(magnitudes, magnitudes + 256), 0);

	// Only the last 512 frames count, and a short buffer still works.
	for (int32 frames : {1024, 512, 300}) {
		std::vector<int16> stereo = Sine(100, 0.5, frames);
		if (frames == 1024)
			std::fill(stereo.begin(), stereo.begin() + 1024, 20000);
		analyzer.Compute(stereo.data(), frames, magnitudes);
		const float* db = analyzer.Decibels();
		EXPECT_EQ(std::max_element(db, db + 256) - db, 100) << frames;
		if (frames >= 512) {
			EXPECT_EQ(std::max_element(magnitudes, magnitudes + 256)
					- magnitudes,
				100)
				<< frames;
			EXPECT_NEAR(db[100], -6.0, 0.2);
		}
	}
}


TEST(SpectrumAnalyzer, MappingReadsBackAsBarLevels)
{
	// A bin's value divided by its bar's divisor over its bin count gives
	// its level in dB above the floor, 3 dB per level.
	struct Case {
		int32 bin;
		int32 bar;
		int32 bins;
	} cases[] = {{1, 0, 2}, {10, 5, 1}, {40, 15, 5}, {162, 31, 10}};
	for (const Case& c : cases) {
		double scale = (double)BarLayout::LevelDivisor(c.bar) / c.bins;
		double tilt = 10 * std::log10((double)c.bin);
		for (double level : {1.0, 4.0, 7.5}) {
			float db = (float)(-51 + 3 * level - tilt);
			EXPECT_NEAR(SpectrumAnalyzer::MapBin(c.bin, db) / scale, level,
				0.01)
				<< "bin " << c.bin;
		}
		EXPECT_EQ(SpectrumAnalyzer::MapBin(c.bin, -200), 0);
	}
	// Loud single-bin bars saturate instead of wrapping round.
	EXPECT_EQ(SpectrumAnalyzer::MapBin(10, 20), 65535);
	EXPECT_EQ(SpectrumAnalyzer::MapBin(-1, 0), 0);
	EXPECT_EQ(SpectrumAnalyzer::MapBin(256, 0), 0);
}
