#ifndef _KITS_X_PRESENTER_H
#define _KITS_X_PRESENTER_H

#include "MirrorStore.h"

#include <SupportDefs.h>

#include <vector>

namespace BPrivate {

class FrameLatencyLog;
class XDesktop;

// Puts windows' frames straight into their X windows, for windows whose
// visual takes the frame's words as they are. A window's thread calls it
// right after its flush, so that frames need not wake the main thread:
// when nothing but new pixels of windows already up waits in the store,
// they go up from there. The main thread's serve puts those windows'
// frames through it as well.
//
// Locking: everything here is done with the store's present lock held (the
// present here takes it itself, trying only, since a window's thread holds
// its window's and the display's locks); that lock guards what is kept
// from present to present. X calls are serialised by XConnection's lock,
// innermost (see MirrorStore for the whole order).
class XPresenter {
public:
							XPresenter(XDesktop& desktop, MirrorStore& store,
								FrameLatencyLog* latencyLog);

	// On a window's thread after its flush. False when the main thread is
	// to show what waits.
			bool			PresentHere();

	// The rest with the present lock held.
			bool			CanPut(unsigned long window);
	// The frame's damaged areas put into the mirror's window, queued.
			void			Present(WindowMirror& mirror);
	// Sends what was put and tells the latency log when it went.
			void			Finish();
	// Before the mirror's window goes.
			void			Forget(WindowMirror& mirror);

private:
			XDesktop&		fDesktop;
			MirrorStore&	fStore;
			FrameLatencyLog* fLatencyLog;	// null unless asked

			bool			fPutPending;
	// Flushed frames put since the last finish, for the log alone.
			std::vector<bigtime_t> fPutAt;
	// Kept from present to present, not to allocate in each.
			MirrorStore::Mirrors fTouched;
			std::vector<BRect> fAreas;
};

}	// namespace BPrivate

#endif
