#ifndef HEARD_QUEUE_H
#define HEARD_QUEUE_H

#include <SupportDefs.h>

#include <deque>
#include <vector>

// Buffers handed to the sound card and not yet heard, so that the pictures
// drawn from them can wait for their sound. Positions count frames queued
// since the card was opened.
class HeardQueue {
public:
	struct Buffer {
		std::vector<int16>	samples;	// interleaved stereo
		int32				frames;
		int64				start;		// the frame it starts at
		bigtime_t			queuedAt;	// the caller's time stamp
		int32				song;		// the song it opens, or -1
		int64				songFrame;	// where in its song it starts
	};

							HeardQueue();

	// Keeps a copy of the frames, which start where the last buffer ended.
	// A buffer that opens a song may have no frames (an empty song); it is
	// due once everything before it has been heard.
			void			Push(const int16* stereo, int32 frames,
								bigtime_t queuedAt = 0, int32 song = -1,
								int64 songFrame = 0);
	// Takes the oldest buffer if it starts at or before the frame being
	// heard; false when none is due yet.
			bool			PopDue(int64 heardFrame, Buffer* buffer);
	// Takes the oldest buffer whether or not it is due.
			bool			Pop(Buffer* buffer);

			bool			IsEmpty() const { return fBuffers.empty(); }
	// Frames pushed since the last Reset.
			int64			QueuedFrames() const { return fQueuedFrames; }
	// Frames until the oldest buffer is due; 0 when it is or none waits.
			int64			FramesUntilDue(int64 heardFrame) const;

	// Forgets every buffer and starts counting again, as for a card just
	// opened.
			void			Reset();

	// The frame being heard: what was queued, less what the card still
	// holds in its queue and in the device's own buffer.
	static	int64			HeardFrame(int64 queuedFrames, int64 waitingFrames,
								int64 deviceFrames);

private:
			std::deque<Buffer> fBuffers;
			int64			fQueuedFrames;
};

#endif
