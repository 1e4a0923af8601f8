#ifndef DEMO_TUNE_H
#define DEMO_TUNE_H

#include "sources/AudioSource.h"

#include <vector>

// The built-in demo: about 20 seconds of bass, chords, drums and a sweep,
// synthesised as it is read, the same every time.
class DemoTune : public AudioSource {
public:
	static	constexpr int32	kRate = 44100;

							DemoTune();

	virtual	int32			Read(int16* stereo, int32 frames);
	virtual	int32			SampleRate() const { return kRate; }
	virtual	std::string		Name() const { return "Orphix Demo"; }
	virtual	std::string		Path() const { return ""; }

	virtual	int64			CountFrames() const { return fFrames; }
	virtual	bool			Seek(int64 frame);

private:
	// The noise and the filters fed by it, which carry from frame to frame.
	struct State {
		uint32				noise = 0x1234567;
		double				hat = 0;
		double				lastNoise = 0;
		double				shimmer = 0;
	};

	// One frame, left and right before scaling.
	static	void			_Frame(int64 frame, int64 frames, State& state,
								float* left, float* right);
	static	double			_NextNoise(State& state);

			int64			fFrames;
			int64			fPosition;
			State			fState;
};

#endif
