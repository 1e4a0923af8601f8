/*
 * Keeps copies of sound buffers in the order they were queued, each marked with the running frame
 * count where it starts, and hands one back once the heard frame reaches that mark.
 */
#include "outputs/HeardQueue.h"

#include <algorithm>
#include <utility>


HeardQueue::HeardQueue()
	:
	fQueuedFrames(0)
{
}


void
HeardQueue::Push(const int16* stereo, int32 frames, bigtime_t queuedAt,
	int32 song, int64 songFrame)
{
	// An empty buffer is kept only if it opens a song.
	if (frames < 0 || (frames == 0 && song < 0))
		return;
	Buffer buffer;
	if (frames > 0)
		buffer.samples.assign(stereo, stereo + (size_t)frames * 2);
	buffer.frames = frames;
	buffer.start = fQueuedFrames;
	buffer.queuedAt = queuedAt;
	buffer.song = song;
	buffer.songFrame = songFrame;
	fQueuedFrames += frames;
	fBuffers.push_back(std::move(buffer));
}


bool
HeardQueue::PopDue(int64 heardFrame, Buffer* buffer)
{
	if (fBuffers.empty() || fBuffers.front().start > heardFrame)
		return false;
	return Pop(buffer);
}


bool
HeardQueue::Pop(Buffer* buffer)
{
	if (fBuffers.empty())
		return false;
	*buffer = std::move(fBuffers.front());
	fBuffers.pop_front();
	return true;
}


int64
HeardQueue::FramesUntilDue(int64 heardFrame) const
{
	if (fBuffers.empty())
		return 0;
	return std::max<int64>(0, fBuffers.front().start - heardFrame);
}


void
HeardQueue::Reset()
{
	fBuffers.clear();
	fQueuedFrames = 0;
}


int64
HeardQueue::HeardFrame(int64 queuedFrames, int64 waitingFrames,
	int64 deviceFrames)
{
	// With 10000 frames queued, 3000 waiting and 1024 in the device, frame 5976 is being heard.
	return std::max<int64>(0, queuedFrames - waitingFrames - deviceFrames);
}
