/*
 * Makes three FFTW calls return NULL one after another and expects the SpectrumAnalyzer
 * constructor to turn each failure into std::bad_alloc. The shared sFailing picks the failing
 * call, and the other calls go on to the library. It must be back at kNone before the last
 * analyzer, which shows that silence still gives zero after the failures.
 */
#include <delivery/SpectrumAnalyzer.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <new>


// This test program's own FFTW entry points, standing in front of the
// library's: each fails on demand as FFTW does, by returning NULL.
namespace {

enum Failing {
	kNone,
	kReal,
	kComplex,
	kPlan
};
Failing sFailing = kNone;

template <typename Function>
Function
Next(const char* name)
{
	// RTLD_NEXT searches the objects loaded after this one, so the library's function is found; a
	// plain lookup could find the replacement and recurse.
	return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}	// namespace


extern "C" float*
fftwf_alloc_real(size_t count)
{
	if (sFailing == kReal)
		return NULL;
	return Next<float* (*)(size_t)>("fftwf_alloc_real")(count);
}


extern "C" fftwf_complex*
fftwf_alloc_complex(size_t count)
{
	if (sFailing == kComplex)
		return NULL;
	return Next<fftwf_complex* (*)(size_t)>("fftwf_alloc_complex")(count);
}


extern "C" fftwf_plan
fftwf_plan_dft_r2c_1d(int size, float* input, fftwf_complex* output,
	unsigned flags)
{
	if (sFailing == kPlan)
		return NULL;
	return Next<fftwf_plan (*)(int, float*, fftwf_complex*, unsigned)>(
		"fftwf_plan_dft_r2c_1d")(size, input, output, flags);
}


TEST(SpectrumAnalyzer, FailedTransformAllocationsThrowBadAlloc)
{
	for (Failing failing : {kReal, kComplex, kPlan}) {
		sFailing = failing;
		EXPECT_THROW(SpectrumAnalyzer analyzer, std::bad_alloc) << failing;
	}
	sFailing = kNone;
	SpectrumAnalyzer analyzer;
	uint16 magnitudes[SpectrumAnalyzer::kBins];
	int16 silence[2 * 512] = {};
	analyzer.Compute(silence, 512, magnitudes);
	EXPECT_EQ(magnitudes[10], 0);
}
