#include "outputs/AudioOutput.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// SDL picks its driver from the environment when the subsystem starts.
class AudioDriver {
public:
	explicit AudioDriver(const char* name)
	{
		const char* old = getenv("SDL_AUDIODRIVER");
		fHad = old != NULL;
		if (fHad)
			fOld = old;
		setenv("SDL_AUDIODRIVER", name, 1);
	}
	~AudioDriver()
	{
		if (fHad)
			setenv("SDL_AUDIODRIVER", fOld.c_str(), 1);
		else
			unsetenv("SDL_AUDIODRIVER");
	}

private:
	bool fHad;
	std::string fOld;
};

}	// namespace


TEST(AudioOutput, NoDeviceIsOneLineAndNothingOpen)
{
	AudioDriver driver("no-such-driver");
	AudioOutput output;
	std::string error;
	EXPECT_FALSE(output.Open(44100, &error));
	EXPECT_FALSE(output.IsOpen());
	EXPECT_EQ(error.rfind("no sound: ", 0), 0u) << error;
	EXPECT_EQ(error.find('\n'), std::string::npos);
	// Playing on nothing neither blocks nor crashes.
	std::vector<int16> silence(2048 * 2, 0);
	EXPECT_FALSE(output.Play(silence.data(), 2048));
	output.Drain();
}


TEST(AudioOutput, BadRateIsRefused)
{
	AudioDriver driver("dummy");
	AudioOutput output;
	std::string error;
	EXPECT_FALSE(output.Open(0, &error));
	EXPECT_NE(error.find("sample rate"), std::string::npos) << error;
}


TEST(AudioOutput, PlayKeepsThePaceOfTheSoundHeard)
{
	AudioDriver driver("dummy");
	AudioOutput output;
	std::string error;
	ASSERT_TRUE(output.Open(44100, &error)) << error;
	output.SetLead(50000);

	// Two seconds of sound in 1024-frame buffers: the caller may run ahead
	// by the lead only, so it takes nearly the two seconds.
	std::vector<int16> buffer(1024 * 2, 0);
	auto start = std::chrono::steady_clock::now();
	bigtime_t mostQueued = 0;
	for (int32 i = 0; i < 86; i++) {
		ASSERT_TRUE(output.Play(buffer.data(), 1024));
		mostQueued = std::max(mostQueued, output.Queued());
	}
	double elapsed = std::chrono::duration<double>(
		std::chrono::steady_clock::now() - start)
						 .count();
	EXPECT_GT(elapsed, 1.6);
	EXPECT_LE(mostQueued, 50000);
	output.Drain();
	EXPECT_EQ(output.Queued(), 0);
}
