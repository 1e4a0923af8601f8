#ifndef _KITS_X_DESKTOP_H
#define _KITS_X_DESKTOP_H

#include <Point.h>
#include <SupportDefs.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace BPrivate {

class DesktopPointer;
class XConnection;

// The desktop backend's way around SDL when the desktop is X: pixels put
// straight into the windows from any thread, floating windows raised
// without the focus, the pointer read from the server, and a thread that
// wakes the main thread when SDL's own connection has events, so that it
// need not poll for them.
//
// Locking: fServedLock guards fServed and fWatching, between the watcher
// and the main thread; it is taken alone. Every X call is serialised by
// XConnection's own lock, which is innermost: callers may hold their own
// locks, none is taken under it (the loss hook runs inside Xlib and takes
// none of ours). Put, Flush and Forget are XPresenter's, with the mirror
// store's present lock held; the rest is safe from any thread.
class XDesktop {
public:
	// Null without an X server. lost is called once, on whichever thread
	// found it, when the server has gone away (see
	// XConnection::WhenServerLost); nothing more goes to it then.
	static	std::unique_ptr<XDesktop> Open(std::function<void()> lost);
	// A lost server's connection is left open: closing it would wait.
							~XDesktop();

			bool			Lost() const { return fLost; }
	// Ends the watcher and the loss hook, before the windows go.
			void			Stop();

	// The desktop's resources hold it, or "".
			std::string		Dpi() const;
	// Null when no pointer source could be had.
			DesktopPointer*	Pointer() const { return fPointer.get(); }

	// Whether the main thread can wait for events instead of polling.
			bool			CanWatch() const { return fStopWatching[0] >= 0; }
	// A window of SDL's connection (an Xlib Display*) appeared: that
	// connection survives a loss too, and is watched from now on. wake is
	// called from the watcher each time it has something unread.
			void			Adopt(void* sdlDisplay, std::function<void()> wake);
	// After every serve: the watcher may wait for the socket again.
			void			Served();
	// Read into Xlib's queue but not handled; on the main thread only.
			bool			HasQueuedEvents() const;

	// Pixels straight into an X window (see XConnection::Put).
			bool			CanPut(unsigned long window);
			void			Put(unsigned long window, const uint32* bits,
								int32 bitsWidth, int32 bitsHeight, int32 x,
								int32 y, int32 width, int32 height);
			void			Flush();
			void			Forget(unsigned long window);
			void			Raise(unsigned long window);

private:
							XDesktop();
			void			_Watch(int fd);

			std::unique_ptr<XConnection> fConnection;
			std::unique_ptr<DesktopPointer> fPointer;
			std::function<void()> fLostHandler;
			std::atomic<bool> fLost{false};

	// Set once by Adopt, on the main thread, before the watcher starts.
			std::thread		fWatcher;
			int				fStopWatching[2];
			void*			fEventDisplay = nullptr;	// SDL's own connection
			std::function<void()> fWake;
			std::mutex		fServedLock;
			std::condition_variable fServedChanged;
			uint64			fServed;
			bool			fWatching;
};

}	// namespace BPrivate

#endif
