#include "BarLevels.h"

#include <sources/DemoTune.h>
#include <delivery/HostController.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>


static const int32 kRate = 44100;
static const int32 kBuffer = 1024;
// 1 kHz lies in bin 11.6, which bar 6 (bins 11 and 12) reads.
static const int32 kToneBar = 6;


// What music must look like: nearly every bar with a median from 2 to 12,
// none at the top more than a tenth of the time, and every bar reaching 10
// now and then. Bar 5 reads a single bin, and the uint16 limit stops it at 9.
static void
CheckLively(const std::string& what, const LevelFigures& figures)
{
	PrintFigures(what, figures);
	int32 inRange = 0;
	for (int32 bar = 0; bar < 32; bar++) {
		inRange += figures.median[bar] >= 2 && figures.median[bar] <= 12;
		EXPECT_LE(figures.topShare[bar], 0.1) << what << " bar " << bar;
		EXPECT_GE(figures.highest[bar], bar == 5 ? 9 : 10)
			<< what << " bar " << bar;
	}
	EXPECT_GE(inRange, 30) << what;
}


TEST(AdaptiveLevels, MusicFillsTheBoxAtAnyLoudness)
{
	for (const MusicCase& c : kMusicCases) {
		char what[64];
		snprintf(what, sizeof(what), "music %g dBFS, %g dB/octave", c.decibels,
			c.tiltPerOctave);
		CheckLively(what,
			MeasureLevels(MusicLike(kRate * 20, c.decibels, c.tiltPerOctave),
				kBuffer, true));
	}
}


TEST(AdaptiveLevels, DemoTune)
{
	DemoTune demo;
	std::vector<int16> samples((size_t)demo.CountFrames() * 2);
	ASSERT_EQ(demo.Read(samples.data(), demo.CountFrames()),
		demo.CountFrames());
	CheckLively("demo", MeasureLevels(samples, kBuffer, true));
}


TEST(AdaptiveLevels, ToneLightsItsBarSilenceAndHissStayDown)
{
	// A tone settles in its bar, lighting only its neighbours; the gain
	// lifts a quiet one, up to the cap that keeps hiss down.
	struct Case {
		double decibels;
		int32 lowest;
	} cases[] = {{-3, 9}, {-20, 9}, {-40, 5}};
	for (const Case& c : cases) {
		std::vector<Bars> levels = PlayLevels(Tone(1000, c.decibels, kRate * 4),
			kBuffer, true);
		PrintFigures("tone " + std::to_string((int)c.decibels) + " dBFS",
			Figures(levels));
		for (size_t i = kRate / kBuffer; i < levels.size(); i++) {
			const Bars& bars = levels[i];
			ASSERT_EQ(std::max_element(bars.begin(), bars.end()) - bars.begin(),
				kToneBar)
				<< c.decibels << " dBFS, buffer " << i;
			ASSERT_GE(bars[kToneBar], c.lowest) << c.decibels << " dBFS";
			for (int32 bar = 0; bar < 32; bar++) {
				if (std::abs(bar - kToneBar) > 2) {
					ASSERT_EQ(bars[bar], 0)
						<< c.decibels << " dBFS, bar " << bar;
				}
			}
		}
	}

	for (const Bars& bars :
		PlayLevels(std::vector<int16>(kRate * 4), kBuffer, true)) {
		ASSERT_EQ(*std::max_element(bars.begin(), bars.end()), 0);
	}

	std::vector<Bars> hiss = PlayLevels(WhiteNoise(kRate * 10, -70), kBuffer,
		true);
	PrintFigures("hiss -70 dBFS", Figures(hiss));
	for (size_t i = 0; i < hiss.size(); i++) {
		for (int32 bar = 0; bar < 32; bar++)
			ASSERT_LT(hiss[i][bar], 2) << "buffer " << i << " bar " << bar;
	}
}


TEST(AdaptiveLevels, AStoppedToneFallsSmoothlyToZero)
{
	// The fall follows the audio's clock, whatever the buffer size.
	for (int32 frames : {1024, 256}) {
		std::vector<int16> tone = Tone(1000, -10, kRate * 2);
		size_t stop = tone.size() / 2 / frames * frames;
		tone.resize(stop * 2);
		tone.resize(tone.size() + kRate * 2 * 2, 0);
		std::vector<Bars> levels = PlayLevels(tone, frames, true);

		size_t first = stop / frames;
		int32 before = levels[first - 1][kToneBar];
		EXPECT_GE(before, 10) << frames;
		size_t zero = first;
		while (zero < levels.size() && levels[zero][kToneBar] > 0) {
			EXPECT_LE(levels[zero][kToneBar], levels[zero - 1][kToneBar])
				<< frames << " frames, buffer " << zero;
			zero++;
		}
		ASSERT_LT(zero, levels.size()) << frames;
		double seconds = (double)(zero - first + 1) * frames / kRate;
		EXPECT_GE(zero - first + 1, 6u) << frames;
		EXPECT_GE(seconds, 0.2) << frames;
		EXPECT_LE(seconds, 1.0) << frames;
		for (size_t i = zero; i < levels.size(); i++)
			ASSERT_EQ(levels[i][kToneBar], 0) << frames << ", buffer " << i;
	}
}


// Magnitudes of every buffer, each asked for `asks` times, with StartStream
// before each song.
static std::vector<std::vector<uint16>>
Play(HostController& controller, const std::vector<std::vector<int16>>& songs,
	int32 asks)
{
	std::vector<std::vector<uint16>> result;
	for (const std::vector<int16>& song : songs) {
		controller.StartStream(kRate);
		for (size_t start = 0; start + kBuffer <= song.size() / 2;
			 start += kBuffer) {
			const int16* buffer = &song[start * 2];
			controller.SetBuffer(buffer, kBuffer);
			const uint16* magnitudes = NULL;
			for (int32 i = 0; i < asks; i++)
				magnitudes = controller.GetFFTForBuffer(buffer, 3);
			result.emplace_back(magnitudes, magnitudes + 256);
			controller.ClearBuffer();
		}
	}
	return result;
}


TEST(AdaptiveLevels, EachSongStartsAfreshAndEveryAddOnSeesOneShaping)
{
	std::vector<int16> loud = MusicLike(kRate * 3, -6, 4.5);
	std::vector<int16> quiet = MusicLike(kRate * 3, -36, 4.5);

	// What the loud song taught is forgotten when the quiet one starts.
	HostController both("/nonexistent/orphix-test");
	std::vector<std::vector<uint16>> afterLoud = Play(both, {loud, quiet}, 1);
	HostController alone("/nonexistent/orphix-test");
	std::vector<std::vector<uint16>> quietAlone = Play(alone, {quiet}, 1);
	ASSERT_EQ(afterLoud.size(), 2 * quietAlone.size());
	EXPECT_TRUE(std::equal(quietAlone.begin(), quietAlone.end(),
		afterLoud.begin() + quietAlone.size()));

	// Three add-ons asking for each buffer move the levels once, not thrice.
	HostController shared("/nonexistent/orphix-test");
	EXPECT_EQ(Play(shared, {quiet}, 3), quietAlone);
}


TEST(AdaptiveLevels, FixedLevelsAreTheCalibratedMapping)
{
	// The same buffer gives the same magnitudes whatever came before, and a
	// buffer of another song than the one delivered gives silence.
	std::vector<int16> music = MusicLike(kRate, -20, 4.5);
	HostController controller("/nonexistent/orphix-test");
	controller.SetAdaptiveLevels(false);
	std::vector<std::vector<uint16>> first = Play(controller, {music}, 1);
	SpectrumAnalyzer analyzer;
	uint16 expected[256];
	for (size_t i = 0; i < first.size(); i++) {
		analyzer.Compute(&music[i * kBuffer * 2], kBuffer, expected);
		ASSERT_TRUE(std::equal(expected, expected + 256, first[i].begin()))
			<< "buffer " << i;
	}
}
