// The card on a private sound server: the pictures handed on as their
// sound is heard, through a pause too.

#include "player/CardPacer.h"
#include "player/PlayClock.h"
#include "SoundServer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

const int32 kRate = 44100;
const int32 kFrames = 1024;

// The server's environment for this process, as the card reads it.
class ServerEnvironment {
public:
	explicit ServerEnvironment(const std::map<std::string, std::string>& entries)
	{
		for (const auto& entry : entries) {
			const char* old = getenv(entry.first.c_str());
			fOld[entry.first] = old != NULL ? std::make_pair(true, std::string(old))
											: std::make_pair(false, std::string());
			setenv(entry.first.c_str(), entry.second.c_str(), 1);
		}
		fOld["SDL_AUDIODRIVER"] = std::make_pair(false, std::string());
		unsetenv("SDL_AUDIODRIVER");
	}
	~ServerEnvironment()
	{
		for (const auto& entry : fOld) {
			if (entry.second.first)
				setenv(entry.first.c_str(), entry.second.second.c_str(), 1);
			else
				unsetenv(entry.first.c_str());
		}
	}

private:
	std::map<std::string, std::pair<bool, std::string>> fOld;
};


struct Delivery {
	int16 first;	// the buffer's number, in its first sample
	bigtime_t at;
};

}	// namespace


// Each buffer reaches the add-ons when its sound is heard: the k-th one
// about k buffers after the first, whatever the card holds ahead. A pause
// in the middle loses and repeats nothing, and after it the pace is kept.
TEST(ServerPacing, PicturesKeepTimeWithTheSoundThroughAPause)
{
	SoundServer server;
	ASSERT_TRUE(server.IsRunning()) << "pulseaudio did not start";
	ServerEnvironment environment(server.Environment());

	std::vector<Delivery> deliveries;
	PlayClock clock;
	CardPacer pacer(
		false, &clock,
		[&](int16* buffer, int32 frames, int32, int32, int64) {
			if (frames > 0)
				deliveries.push_back(Delivery{buffer[0], PlayClock::WallNow()});
		},
		[] { return false; }, [] { return 1.0; });

	const int32 kBuffers = 120;	// 2.8 s
	const int32 kPauseAt = 60;
	std::vector<int16> buffer((size_t)kFrames * 2);
	bigtime_t pausedAt = 0;
	bigtime_t resumedAt = 0;
	for (int32 i = 0; i < kBuffers; i++) {
		if (i == kPauseAt) {
			pausedAt = PlayClock::WallNow();
			pacer.Pause();
			std::this_thread::sleep_for(std::chrono::milliseconds(400));
			resumedAt = PlayClock::WallNow();
			pacer.Resume();
		}
		// A quiet tone, numbered by its first sample.
		for (int32 frame = 0; frame < kFrames; frame++) {
			int16 value = frame == 0 ? (int16)i : (int16)((frame % 50) * 20);
			buffer[(size_t)frame * 2] = value;
			buffer[(size_t)frame * 2 + 1] = value;
		}
		// The song ends in a short buffer, as songs do: it too comes when
		// heard, not when the card has long gone quiet.
		int32 frames = i == kBuffers - 1 ? 16 : kFrames;
		ASSERT_TRUE(pacer.Queue(buffer.data(), frames, kRate, i == 0 ? 0 : -1,
			(int64)i * kFrames))
			<< "no card on the server";
	}
	pacer.DeliverHeard(true);
	pacer.Finish(true);

	ASSERT_EQ(deliveries.size(), (size_t)kBuffers);
	for (int32 i = 0; i < kBuffers; i++)
		ASSERT_EQ(deliveries[i].first, i) << "lost or repeated";

	// Against the second buffer of each stretch, every later one comes
	// within a buffer of its time. (The first goes as soon as the card
	// takes it, before anything was heard.)
	const bigtime_t kBuffer = (bigtime_t)kFrames * 1000000 / kRate;
	auto checkStretch = [&](int32 from, int32 to) {
		from++;
		bigtime_t start = deliveries[from].at;
		for (int32 i = from + 1; i < to; i++) {
			bigtime_t expected = start + (i - from) * kBuffer;
			EXPECT_NEAR(deliveries[i].at, expected, kBuffer)
				<< "buffer " << i << " of " << from << ".." << to;
		}
	};
	int32 firstAfter = 0;
	while (firstAfter < kBuffers && deliveries[firstAfter].at < resumedAt) {
		EXPECT_LT(deliveries[firstAfter].at, pausedAt)
			<< "buffer " << firstAfter << " delivered while paused";
		firstAfter++;
	}
	ASSERT_GT(firstAfter, kPauseAt / 2);
	ASSERT_LT(firstAfter, kBuffers);
	checkStretch(0, firstAfter);
	checkStretch(firstAfter, kBuffers);
}
