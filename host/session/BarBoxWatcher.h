#ifndef BAR_BOX_WATCHER_H
#define BAR_BOX_WATCHER_H

#include <Rect.h>
#include <SupportDefs.h>

#include <Messenger.h>

#include <functional>
#include <mutex>
#include <set>
#include <vector>

class BMenuBar;
class BMenuItem;
class BWindow;

// An add-on's box in the key menu bar of the player's window: which item it
// is, when it was drawn again, and when it leaves the bar. Its pixels are
// taken from the window's own, under its lock, only when asked for: the
// thread that draws and flushes pays nothing for a copy nobody shows.
class BarBoxWatcher {
public:
	// Both are called on the thread that flushed the window, with its lock
	// and the display's held: they hand the news on and return.
	using Handler = std::function<void()>;

	// Call before any add-on is loaded: the bar's items as they are now
	// are the player's own.
							BarBoxWatcher(BWindow* window);
							~BarBoxWatcher();

	// Looks for the first item an add-on put in the bar with a submenu of
	// its own, and starts watching it. False when there is none.
			bool			Find(Handler changed, Handler gone);
	// Stops hearing the display; no handler runs once this returns.
			void			Stop();

			BWindow*		Window() const { return fWindow; }
	// Locks the window unless it is gone: the player closes it at the end
	// while the bus may still ask.
			bool			LockWindow() const
								{ return fWindowMessenger.LockTarget(); }
	// Valid under the window's lock while the item is in its bar.
			BMenuBar*		Bar() const { return fBar; }
			BMenuItem*		Item() const { return fItem; }
			bool			IsGone() const;

	// The box as the window holds it now, 0xAARRGGBB; false before it was
	// first flushed, or once it has gone. Locks the window.
			bool			Picture(std::vector<uint32>* pixels,
								int32* width, int32* height) const;

private:
			void			_Flushed(int32 width, int32 height, BRect damage);
	// Where the box is in the window's pixels; false when it is not within
	// them. Under the window's lock.
			bool			_Box(int32 width, int32 height,
								BRect* box) const;

			BWindow*		fWindow;
			BMessenger		fWindowMessenger;
			std::set<BMenuItem*> fOwnItems;
			BMenuBar*		fBar;
			BMenuItem*		fItem;
			Handler			fChanged;
			Handler			fGone;

	mutable	std::mutex		fLock;
			bool			fDrawn;
			bool			fGoneSeen;
			bool			fWatching;
};

#endif
