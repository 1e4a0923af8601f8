#ifndef SPECTRUM_ANALYZER_H
#define SPECTRUM_ANALYZER_H

#include <SupportDefs.h>

#include <fftw3.h>

// The magnitudes the add-ons draw: a 512-point real transform of the last
// 512 frames of a buffer, mixed to mono and Hann-windowed, mapped to uint16
// so that ordinary music moves the bars through their range.
class SpectrumAnalyzer {
public:
	static	constexpr int32	kSize = 512;
	static	constexpr int32	kBins = 256;

	// Throws std::bad_alloc when FFTW cannot allocate its buffers or plan.
							SpectrumAnalyzer();
							~SpectrumAnalyzer();

	// samples: interleaved stereo; fewer than 512 frames are zero-padded
	// at the front. magnitudes may be NULL when only Decibels are wanted.
			void			Compute(const int16* samples, int32 frames,
								uint16 magnitudes[kBins]);

	// Sine amplitude in dB of full scale for each bin of the last Compute.
			const float*	Decibels() const { return fDecibels; }

	// The mapping from a bin's level in dB to its uint16 value.
	static	uint16			MapBin(int32 bin, float decibels);

private:
							SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
			SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

			float*			fInput;
			fftwf_complex*	fOutput;
			fftwf_plan		fPlan;
			float			fWindow[kSize];
			float			fDecibels[kBins];
};

#endif
