#ifndef _KITS_CLOCK_H
#define _KITS_CLOCK_H

#include <SupportDefs.h>

#include <memory>

class BLooper;
class BMessage;

namespace BPrivate {

// What drives pulses. The real clock follows the wall clock. The virtual
// clock moves only when the host advances it; every pulse that falls due
// is delivered, and Advance returns after the windows have handled them.
class Clock {
public:
	enum Mode { kReal, kVirtual };

	static	Clock&			Default();

			void			SetMode(Mode mode);
			Mode			GetMode() const;
	// Microseconds since the clock started.
			bigtime_t		Now() const;
	// Virtual mode only; not from a window thread or under a window's lock.
			void			Advance(bigtime_t delta);

	// Called by the windows.
			void			_Register(BLooper* target, bigtime_t rate);
			void			_Unregister(BLooper* target);
	// A window reports each B_PULSE from the clock once it has handled it.
			void			_PulseHandled(const BMessage* pulse);
	// From a window about to be unlocked, awake anyway: whether its pulse,
	// due now or within a quarter of its rate (25 ms at most), is to be
	// run by it now, in place of the clock's. The real clock only.
			bool			_TakeDuePulse(BLooper* target);

private:
							Clock();
	struct Impl;
			std::unique_ptr<Impl> fImpl;
};

}	// namespace BPrivate

#endif
