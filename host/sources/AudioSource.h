#ifndef AUDIO_SOURCE_H
#define AUDIO_SOURCE_H

#include <SupportDefs.h>

#include <string>

// Something that plays: 16-bit interleaved stereo frames at its own rate.
class AudioSource {
public:
	virtual					~AudioSource() {}

	// Fills up to frames frames; 0 at the end, negative on a read error.
	virtual	int32			Read(int16* stereo, int32 frames) = 0;
	virtual	int32			SampleRate() const = 0;
	// What FileChange reports.
	virtual	std::string		Name() const = 0;
	virtual	std::string		Path() const = 0;
	// The tags, where it has them; empty otherwise.
	virtual	std::string		Title() const { return ""; }
	virtual	std::string		Artist() const { return ""; }

	// Frames in all, or -1 when not known (a stream).
	virtual	int64			CountFrames() const { return -1; }
	// Moves the next Read to this frame; false when the source cannot.
	virtual	bool			Seek(int64 frame) { return false; }
	// A line about damage the last reads met and played past, once; empty
	// when there is none.
	virtual	std::string		TakeProblem() { return ""; }

	// A stream may come to play another song; the player asks between
	// buffers, and announces it with the next one.
	virtual	bool			TakeNewName(std::string* name) { return false; }
	// Why Read failed, when the source can say better than "read error".
	virtual	std::string		Failure() const { return ""; }
};

#endif
