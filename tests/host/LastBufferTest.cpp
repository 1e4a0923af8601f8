#include "BarLevels.h"

#include <delivery/HostController.h>

#include <gtest/gtest.h>

#include <string>


namespace {

// The bars of each buffer of a tone cut into whole buffers and what is left,
// as a song that ends there is delivered.
std::vector<Bars>
DeliverInBuffers(const std::vector<int16>& stereo, int32 bufferFrames,
	bool adaptive)
{
	HostController controller("/nonexistent/orphix-test");
	controller.SetAdaptiveLevels(adaptive);
	controller.StartStream(44100);
	std::vector<Bars> levels;
	int32 frames = (int32)stereo.size() / 2;
	for (int32 start = 0; start < frames; start += bufferFrames) {
		int32 count = std::min(bufferFrames, frames - start);
		const int16* buffer = &stereo[(size_t)start * 2];
		controller.SetBuffer(buffer, count);
		levels.push_back(BarLevels(controller.GetFFTForBuffer(buffer, 3)));
		controller.ClearBuffer();
	}
	return levels;
}


std::string
Lit(const Bars& bars)
{
	std::string lit;
	for (int32 bar = 0; bar < 32; bar++) {
		if (bars[bar] > 0)
			lit += " " + std::to_string(bar);
	}
	return lit;
}

}	// namespace


// A 1 kHz tone that ends at 3.0 s ends 204 frames into a buffer; those
// frames alone, after silence, would light every bar.
TEST(LastBuffer, AShortLastBufferShowsOnlyWhatTheWholeOnesShow)
{
	struct Case {
		int32 frames;
		bool adaptive;
	} cases[] = {
		{3 * 44100, true},
		{3 * 44100, false},
		{129 * 1024 + 1, true},
		{129 * 1024 + 511, false},
	};
	for (const Case& c : cases) {
		std::vector<Bars> levels = DeliverInBuffers(Tone(1000, -6, c.frames),
			1024, c.adaptive);
		ASSERT_EQ(levels.size(), 130u);
		const Bars& whole = levels[levels.size() - 2];
		const Bars& last = levels.back();
		std::string context = std::to_string(c.frames) + " frames, "
			+ (c.adaptive ? "adaptive" : "fixed") + "; whole:" + Lit(whole)
			+ "; last:" + Lit(last);
		EXPECT_FALSE(Lit(whole).empty()) << context;
		for (int32 bar = 0; bar < 32; bar++) {
			if (whole[bar] == 0) {
				EXPECT_EQ(last[bar], 0) << "bar " << bar << ": " << context;
			}
		}
	}
}


// With nothing played before it, a short buffer is all there is to show.
TEST(LastBuffer, AShortFirstBufferAtANewRateStandsAlone)
{
	HostController controller("/nonexistent/orphix-test");
	controller.SetAdaptiveLevels(false);
	controller.StartStream(44100);
	std::vector<int16> loud = Tone(1000, -6, 1024);
	controller.SetBuffer(loud.data(), 1024);
	controller.GetFFTForBuffer(loud.data(), 3);
	controller.ClearBuffer();

	// Silence at another rate: the tone before it is not joined to it.
	controller.StartStream(8000);
	std::vector<int16> quiet(2 * 100, 0);
	controller.SetBuffer(quiet.data(), 100);
	Bars bars = BarLevels(controller.GetFFTForBuffer(quiet.data(), 3));
	EXPECT_EQ(Lit(bars), "");
	EXPECT_TRUE(controller.SpectrumEmpty());
}
