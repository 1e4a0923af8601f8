/*
 * Records what is asked of the controller and answers from a vector of magnitudes and a map of
 * messages. The calls under test raise counters; the test's own setters and GetPreference reach
 * the same data without counting. fMutex guards the vector and the map, and the counters are
 * raised outside it because they are atomic.
 */
#include "TestController.h"

TestController::TestController()
	:
	fMagnitudes(256, 0),
	fSpectrumRequests(0),
	fLastBuffer(NULL),
	fLastMode(0),
	fStoreCount(0),
	fRetrieveCount(0)
{
}


TestController::~TestController()
{
}


const uint16*
TestController::GetFFTForBuffer(const void* buffer, long mode)
{
	fSpectrumRequests++;
	fLastBuffer = buffer;
	fLastMode = mode;
	std::lock_guard<std::mutex> guard(fMutex);
	return fMagnitudes.data();
}


status_t
TestController::StorePreference(const char* name, const BMessage* message)
{
	fStoreCount++;
	std::lock_guard<std::mutex> guard(fMutex);
	// Replaces an earlier message of the same name; the caller keeps its own.
	fStore[name] = *message;
	return B_OK;
}


status_t
TestController::RetrievePreference(const char* name, BMessage* message)
{
	// Counted before the lookup, so a name that is not found counts too.
	fRetrieveCount++;
	std::lock_guard<std::mutex> guard(fMutex);
	auto found = fStore.find(name);
	if (found == fStore.end())
		return B_NAME_NOT_FOUND;
	*message = found->second;
	return B_OK;
}


void
TestController::SetSpectrum(const std::vector<uint16>& magnitudes)
{
	std::lock_guard<std::mutex> guard(fMutex);
	fMagnitudes = magnitudes;
	// Fills up with zeros, so a reader of 256 values stays inside the vector: 3 values given are
	// followed by 253 zeros. A longer spectrum is kept whole.
	if (fMagnitudes.size() < 256)
		fMagnitudes.resize(256, 0);
}


void
TestController::SetAllMagnitudes(uint16 value)
{
	SetSpectrum(std::vector<uint16>(256, value));
}


void
TestController::SetPreference(const char* name, const BMessage& message)
{
	std::lock_guard<std::mutex> guard(fMutex);
	fStore[name] = message;
}


bool
TestController::GetPreference(const char* name, BMessage* message) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto found = fStore.find(name);
	if (found == fStore.end())
		return false;
	*message = found->second;
	return true;
}
