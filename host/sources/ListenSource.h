#ifndef LISTEN_SOURCE_H
#define LISTEN_SOURCE_H

#include "sources/AudioSource.h"

#include <functional>

class PulseCapture;

// The desktop's sound as one endless song whose name follows what the
// media players say they play, else the captured source's description.
class ListenSource : public AudioSource {
public:
	// What a media player plays now; empty for nothing.
	typedef std::function<std::string()> PlayingTest;

							ListenSource(PulseCapture& capture,
								PlayingTest playing);

	virtual	int32			Read(int16* stereo, int32 frames);
	virtual	int32			SampleRate() const;
	virtual	std::string		Name() const { return fName; }
	virtual	std::string		Path() const { return ""; }
	virtual	bool			TakeNewName(std::string* name);
	virtual	std::string		Failure() const;

private:
			std::string		_CurrentName() const;

			PulseCapture&	fCapture;
			PlayingTest		fPlaying;
			std::string		fName;
};

#endif
