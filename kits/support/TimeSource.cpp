/*
 * Answers the time from the steady clock or from a stored virtual value, with one mutex guarding
 * the mode and both values. Switching modes carries the current time across, so readers see no
 * jump.
 */
#include <TimeSource.h>

namespace BPrivate {

TimeSource&
TimeSource::Default()
{
	// Never destroyed: threads may still ask the time during static
	// destruction.
	static TimeSource* source = new TimeSource;
	return *source;
}


TimeSource::TimeSource()
	:
	fStart(std::chrono::steady_clock::now()),
	fRealOffset(0),
	fVirtualNow(0),
	fVirtual(false)
{
}


// The caller holds fLock. The mutex is not recursive, so SetVirtual must use this instead of
// Now().
bigtime_t
TimeSource::_NowLocked() const
{
	if (fVirtual)
		return fVirtualNow;
	return std::chrono::duration_cast<std::chrono::microseconds>(
			   std::chrono::steady_clock::now() - fStart)
			   .count()
		+ fRealOffset;
}


bigtime_t
TimeSource::Now() const
{
	std::lock_guard<std::mutex> held(fLock);
	return _NowLocked();
}


bool
TimeSource::IsVirtual() const
{
	std::lock_guard<std::mutex> held(fLock);
	return fVirtual;
}


void
TimeSource::SetVirtual(bool isVirtual)
{
	std::lock_guard<std::mutex> held(fLock);
	if (fVirtual == isVirtual)
		return;
	// Read before the flag changes, while the old mode still answers.
	bigtime_t now = _NowLocked();
	fVirtual = isVirtual;
	if (isVirtual) {
		fVirtualNow = now;
	} else {
		// With now at 5000000 and 2000000 elapsed, the offset becomes 3000000.
		fRealOffset = now
			- std::chrono::duration_cast<std::chrono::microseconds>(
				std::chrono::steady_clock::now() - fStart)
				  .count();
	}
}


void
TimeSource::SetVirtualNow(bigtime_t now)
{
	std::lock_guard<std::mutex> held(fLock);
	if (fVirtual)
		fVirtualNow = now;
}

}	// namespace BPrivate
