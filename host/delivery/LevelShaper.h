#ifndef LEVEL_SHAPER_H
#define LEVEL_SHAPER_H

#include <SupportDefs.h>

#include <BarLayout.h>

// Turns a stream's spectra into magnitudes that keep the add-ons' 32 bars
// lively whatever the recording: a gain that follows the music's loudness,
// a slow balance across the width, and bars that fall under gravity. Its
// clock is the audio itself (frames at the stream's rate), so a run gives
// the same pictures every time.
class LevelShaper {
public:
	static	constexpr int32	kBins = 256;
	static	constexpr int32	kBars = BarLayout::kBarCount;
	static	constexpr int32	kTopLevel = BarLayout::kTopLevel;

							LevelShaper();

	// Forgets the stream: a new one starts at this rate with nothing learnt.
			void			Reset(int32 sampleRate);

	// decibels: each bin's sine amplitude in dB of full scale, as the
	// analyzer gives it (-200 for nothing; never lower); frames: the buffer's length, which is how far the
	// stream's clock moves.
			void			Shape(const float decibels[kBins], int32 frames,
								uint16 magnitudes[kBins]);

	// The bars' levels as drawn after the last Shape.
			const float*	Levels() const { return fShown; }

private:
			void			_Write(const float* power, uint16* magnitudes) const;

			int32			fRate;
			float			fPrior[kBars];		// dB: typical music made flat
			bool			fHeard;				// any sound since Reset
			float			fReference;			// dB: the loudness followed
			float			fGain;
			int32			fBalanceCount;
			float			fLongTerm[kBars];	// dB, gated mean per bar
			float			fBalance[kBars];
			float			fShown[kBars];		// level drawn
			float			fSpeed[kBars];		// levels per second, falling
			float			fBarPower[kBars];
};

#endif
