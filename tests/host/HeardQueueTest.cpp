#include "outputs/HeardQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A buffer whose every sample is its own number, to tell buffers apart.
std::vector<int16>
Samples(int16 mark, int32 frames)
{
	return std::vector<int16>((size_t)frames * 2, mark);
}

}	// namespace


TEST(HeardQueue, BuffersFallDueInOrderAsTheirFirstFrameIsHeard)
{
	HeardQueue queue;
	const int32 kFrames[] = {100, 50, 200};
	for (int16 i = 0; i < 3; i++) {
		std::vector<int16> samples = Samples(i + 1, kFrames[i]);
		queue.Push(samples.data(), kFrames[i], 1000 * i);
	}
	EXPECT_EQ(queue.QueuedFrames(), 350);

	// heard frame -> the marks of the buffers it makes due
	struct Case {
		int64 heard;
		std::vector<int16> due;
	};
	const Case cases[] = {
		{0, {1}}, // the first starts at once
		{99, {}},
		{100, {2}},
		{120, {}},
		{400, {3}}, // past the end: the last one too
		{500, {}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.heard);
		std::vector<int16> got;
		HeardQueue::Buffer buffer;
		while (queue.PopDue(test.heard, &buffer)) {
			ASSERT_EQ(buffer.samples.size(), (size_t)buffer.frames * 2);
			got.push_back(buffer.samples.front());
			EXPECT_EQ(buffer.samples.back(), buffer.samples.front());
			EXPECT_EQ(buffer.queuedAt, 1000 * (buffer.samples.front() - 1));
		}
		EXPECT_EQ(got, test.due);
	}
	EXPECT_TRUE(queue.IsEmpty());
}


TEST(HeardQueue, StartsCountFromTheFramesQueuedAndTheCopyIsItsOwn)
{
	HeardQueue queue;
	std::vector<int16> samples = Samples(7, 64);
	queue.Push(samples.data(), 64);
	queue.Push(samples.data(), 0);		// nothing to hear: not kept
	samples.assign(samples.size(), 9);
	queue.Push(samples.data(), 64);

	HeardQueue::Buffer first, second;
	ASSERT_TRUE(queue.Pop(&first));
	ASSERT_TRUE(queue.Pop(&second));
	EXPECT_FALSE(queue.Pop(&second));
	EXPECT_EQ(first.start, 0);
	EXPECT_EQ(first.samples.front(), 7);
	EXPECT_EQ(second.start, 64);
	EXPECT_EQ(second.samples.front(), 9);
}


TEST(HeardQueue, DrainWaitsForEachBufferThenEmpties)
{
	HeardQueue queue;
	std::vector<int16> samples = Samples(1, 256);
	for (int i = 0; i < 4; i++)
		queue.Push(samples.data(), 256);

	// A card playing 100 frames a step, with a device buffer of 128 frames
	// and everything queued at first.
	const int64 kDevice = 128;
	int64 waiting = queue.QueuedFrames();
	std::vector<int64> starts;
	int32 steps = 0;
	while (!queue.IsEmpty() && steps < 100) {
		int64 heard = HeardQueue::HeardFrame(queue.QueuedFrames(), waiting,
			kDevice);
		HeardQueue::Buffer buffer;
		while (queue.PopDue(heard, &buffer)) {
			EXPECT_LE(buffer.start, heard);
			starts.push_back(buffer.start);
		}
		if (!queue.IsEmpty()) {
			EXPECT_GT(queue.FramesUntilDue(heard), 0);
		}
		waiting = std::max<int64>(0, waiting - 100);
		steps++;
	}
	EXPECT_EQ(starts, (std::vector<int64>{0, 256, 512, 768}));
	EXPECT_EQ(queue.FramesUntilDue(0), 0);

	queue.Reset();
	EXPECT_EQ(queue.QueuedFrames(), 0);
	queue.Push(samples.data(), 256);
	HeardQueue::Buffer buffer;
	ASSERT_TRUE(queue.PopDue(0, &buffer));
	EXPECT_EQ(buffer.start, 0);
}


TEST(HeardQueue, HeardFrameLeavesOutWhatTheCardStillHolds)
{
	EXPECT_EQ(HeardQueue::HeardFrame(4096, 1024, 512), 2560);
	EXPECT_EQ(HeardQueue::HeardFrame(4096, 0, 0), 4096);
	// Just opened: the device's buffer is not yet full.
	EXPECT_EQ(HeardQueue::HeardFrame(256, 0, 1024), 0);
}


TEST(HeardQueue, ASongStartsWithItsFirstBufferOrAsAnEmptyMarker)
{
	HeardQueue queue;
	std::vector<int16> samples = Samples(1, 100);
	queue.Push(samples.data(), 100, 0, 0);
	queue.Push(samples.data(), 100);
	queue.Push(NULL, 0, 0, 1);			// a song without frames
	queue.Push(samples.data(), 100, 0, 2);
	EXPECT_EQ(queue.QueuedFrames(), 300);

	// heard frame -> the songs of the buffers it makes due
	struct Case {
		int64 heard;
		std::vector<int32> songs;
	};
	const Case cases[] = {
		{0, {0}}, {199, {-1}},
		{200, {1, 2}}, // the empty song is due once the one before ends
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.heard);
		std::vector<int32> got;
		HeardQueue::Buffer buffer;
		while (queue.PopDue(test.heard, &buffer)) {
			got.push_back(buffer.song);
			EXPECT_EQ(buffer.samples.size(), (size_t)buffer.frames * 2);
		}
		EXPECT_EQ(got, test.songs);
	}
	EXPECT_TRUE(queue.IsEmpty());
}
