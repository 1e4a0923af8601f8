#include "XPresenter.h"

#include "FrameLatencyLog.h"
#include "XDesktop.h"

#include <OS.h>

namespace BPrivate {

XPresenter::XPresenter(XDesktop& desktop, MirrorStore& store,
	FrameLatencyLog* latencyLog)
	:
	fDesktop(desktop),
	fStore(store),
	fLatencyLog(latencyLog),
	fPutPending(false)
{
}


bool
XPresenter::PresentHere()
{
	// What the windows draw now is seen nowhere.
	if (fDesktop.Lost())
		return true;
	// Never waits for the main thread: while it serves, it takes the
	// pixels along.
	std::unique_lock<std::mutex> presenting(fStore.PresentLock(),
		std::try_to_lock);
	if (!presenting.owns_lock())
		return false;
	fTouched.clear();
	if (!fStore.TakeFreshPixels(fTouched))
		return false;
	for (std::shared_ptr<WindowMirror>& mirror : fTouched)
		Present(*mirror);
	fTouched.clear();
	Finish();
	return true;
}


bool
XPresenter::CanPut(unsigned long window)
{
	return fDesktop.CanPut(window);
}


void
XPresenter::Present(WindowMirror& mirror)
{
	if (!mirror.HasFrameToShow())
		return;
	fAreas.clear();
	fAreas.swap(mirror.frameDamage);
	// Each area goes up on its own, clipped to the window as it is now.
	const BRect shown = mirror.ShownArea();
	for (const BRect& area : fAreas) {
		BRect part = area & shown;
		if (!part.IsValid())
			continue;
		fDesktop.Put(mirror.xid, mirror.frameBits.data(), mirror.frameWidth,
			mirror.frameHeight, (int32)part.left, (int32)part.top,
			part.IntegerWidth() + 1, part.IntegerHeight() + 1);
		fPutPending = true;
	}
	bigtime_t flushedAt = mirror.TakeFlushedAt();
	if (flushedAt != 0 && fLatencyLog != nullptr)
		fPutAt.push_back(flushedAt);
}


void
XPresenter::Finish()
{
	// Everything put goes out at once, without a round trip: the server
	// draws it as it reads it. (Before a window is destroyed its puts are
	// waited for; see XConnection::Forget.)
	if (fPutPending) {
		fDesktop.Flush();
		fPutPending = false;
	}
	if (!fPutAt.empty()) {
		fLatencyLog->Sent(fPutAt, system_time());
		fPutAt.clear();
	}
}


void
XPresenter::Forget(WindowMirror& mirror)
{
	fDesktop.Forget(mirror.xid);
}

}	// namespace BPrivate
