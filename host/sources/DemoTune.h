#ifndef DEMO_TUNE_H
#define DEMO_TUNE_H

#include "AudioSource.h"

#include <vector>

// The built-in demo: about 20 seconds of bass, chords, drums and a sweep,
// synthesised on construction, the same every time.
class DemoTune : public AudioSource {
public:
	static	constexpr int32	kRate = 44100;

							DemoTune();

	virtual	int32			Read(int16* stereo, int32 frames);
	virtual	int32			SampleRate() const { return kRate; }
	virtual	std::string		Name() const { return "Orphix Demo"; }
	virtual	std::string		Path() const { return ""; }

	virtual	int64			CountFrames() const
								{ return (int64)(fSamples.size() / 2); }
	virtual	bool			Seek(int64 frame);

private:
			std::vector<int16> fSamples;
			size_t			fPosition;
};

#endif
