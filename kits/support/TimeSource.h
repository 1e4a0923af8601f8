#ifndef _KITS_TIME_SOURCE_H
#define _KITS_TIME_SOURCE_H

#include <SupportDefs.h>

#include <chrono>
#include <mutex>

namespace BPrivate {

// The process's time as system_time() and snooze() read it: the wall clock,
// or a virtual time that moves only when set, so that a run without a display
// goes as fast as it can and still sees time pass evenly. Kept apart from the
// pulse clock so that the support kit needs nothing above it; only the pulse
// clock sets it, so that its pulses and this time always agree.
class TimeSource {
public:
	static	TimeSource&		Default();

	// Microseconds since the process's time started.
			bigtime_t		Now() const;
			bool			IsVirtual() const;
	// Time goes on from where it stood, whichever drives it.
			void			SetVirtual(bool isVirtual);
	// Virtual time only; ignored on the wall clock.
			void			SetVirtualNow(bigtime_t now);

private:
							TimeSource();
			bigtime_t		_NowLocked() const;

	mutable	std::mutex		fLock;
			std::chrono::steady_clock::time_point fStart;
	// Wall-clock time is the real time elapsed plus this.
			bigtime_t		fRealOffset;
			bigtime_t		fVirtualNow;
			bool			fVirtual;
};

}	// namespace BPrivate

#endif
