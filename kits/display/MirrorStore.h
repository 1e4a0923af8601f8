#ifndef _KITS_MIRROR_STORE_H
#define _KITS_MIRROR_STORE_H

#include "WindowMirror.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace BPrivate {

// What the window threads leave for the desktop, window by window, and
// when the main thread is to be woken for it. Presents take from here: the
// main thread's serve everything, a window's thread (XPresenter) only new
// pixels of windows already up.
//
// Locking: fLock guards the map, the gone mirrors, each mirror's fields
// left by its window, the wake and the holds; the wake runs under it.
// fPresentLock is held by whoever puts pixels on the screen: the main
// thread for its whole serve, or a window's thread presenting its own
// flush. It guards each mirror's fields as shown and what the presenters
// keep from present to present. Order: fPresentLock, then a window's and
// the display's locks (a serve tells them what happened), then fLock, then
// the pointer's, XDesktop's and XConnection's. A window's thread comes in
// holding its window's and the display's locks, so it only tries
// fPresentLock.
class MirrorStore {
public:
	using Mirrors = std::vector<std::shared_ptr<WindowMirror>>;

	// From the window threads, as the display's backend hears of them.
	// Remove and Change: true when the main thread has work for it;
	// Damage: true when new pixels wait to be shown.
			void			Add(DisplayWindow* window);
			bool			Remove(DisplayWindow* window);
			bool			Change(DisplayWindow* window);
			bool			Damage(DisplayWindow* window, const uint32* bits,
								int32 width, int32 height, BRect damage);

	// The main thread's wake, called at most once until its next serve.
			void			SetWake(std::function<void()> wake);
			void			Wake();
	// Holds nest. While presents are held, what is asked waits for their
	// release, which tells what was asked meanwhile; a wake is then never
	// left to a present on a window's thread.
	enum Released { kNothingAsked, kWakeAsked, kShowAsked };
			Released		Hold(bool hold);
	// New pixels while held: true, and shown at the release.
			bool			KeepShowForRelease();

			std::mutex&		PresentLock() { return fPresentLock; }
	// With the present lock held, on the main thread: the gone mirrors,
	// and those that changed or have new pixels, what they left taken.
			void			TakeForServe(Mirrors& gone, Mirrors& touched);
	// With the present lock held, on a window's thread: when all that
	// waits is new pixels of windows that take them directly, their
	// frames taken into touched; else false, nothing taken.
			bool			TakeFreshPixels(Mirrors& touched);
	// The desktop window shown for window, 0 when none; from any thread.
			unsigned long	ShownXid(DisplayWindow* window) const;
	// The backend going: every mirror dropped.
			void			Clear();

private:
	mutable	std::mutex		fLock;
			std::map<DisplayWindow*, std::shared_ptr<WindowMirror>> fMirrors;
	// Gone windows whose desktop window is still to be closed.
			Mirrors			fGone;
			std::function<void()> fWake;
			bool			fWakePending = false;
			int32			fHolds = 0;
			bool			fWakeHeld = false;
			bool			fShowHeld = false;

			std::mutex		fPresentLock;
};

}	// namespace BPrivate

#endif
