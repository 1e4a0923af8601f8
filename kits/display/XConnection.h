#ifndef _KITS_X_CONNECTION_H
#define _KITS_X_CONNECTION_H

#include <Point.h>
#include <SupportDefs.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace BPrivate {

// The X server asked directly, on a connection of its own so that any
// thread may ask: where the pointer is (the server knows even when no
// window of ours saw it move), and stacking without taking the focus.
class XConnection {
public:
	// Null when there is no X server to ask.
	static	std::unique_ptr<XConnection> Open();
							~XConnection();

	// Where the pointer is: the answer to the question Flush sent along
	// with the latest pictures when it is fresh (a buffer old at most),
	// else asked now.
			bool			Read(BPoint* where, uint32* buttons);
	// Puts the window above the others and leaves the focus where it is.
			void			Raise(unsigned long window);
	// A value of the desktop's resources (those the server held when the
	// connection opened), or "" when it has none.
			std::string		Resource(const char* name, const char* className);

	// Pixels straight to a window (of any connection): true when its
	// visual takes 0xAARRGGBB words as they are, so that Put may be used.
			bool			CanPut(unsigned long window);
	// Rectangle (x, y, width, height) of bits, a picture of bitsWidth by
	// bitsHeight words, to the same place in the window. Queued only:
	// Flush sends what is queued (and, while the pointer is asked after,
	// the question of where it is); Sync also waits until the server has
	// done it.
			void			Put(unsigned long window, const uint32* bits,
								int32 bitsWidth, int32 bitsHeight, int32 x,
								int32 y, int32 width, int32 height);
			void			Flush();
			void			Sync();
	// Before the window goes: what Put kept for it.
			void			Forget(unsigned long window);
	// The file descriptor of another connection (an Xlib Display*), to
	// wait on for its events.
	static	int				FileDescriptorOf(void* display);
	// Whether that connection holds events already read from the server,
	// which its socket no longer shows. Only on the thread that reads it.
	static	bool			HasQueuedEvents(void* display);

	// When the X server goes away, lost is called once, on the thread that
	// found it, instead of Xlib ending the process; this program's
	// connections then fail every call. The caller ends the process soon
	// after: a thread that found the loss on a connection that cannot
	// survive it waits for that. Null restores Xlib's own handling.
	static	void			WhenServerLost(std::function<void()> lost);
	// Another connection (an Xlib Display*) survives the loss as ours do.
	static	void			SurviveLoss(void* display);

private:
							XConnection();
	struct Connection;

			bool			_TakeAnswer(std::chrono::steady_clock::time_point now,
								int* rootX, int* rootY, unsigned int* mask);
			void			_AskAlong(std::chrono::steady_clock::time_point now);

			std::mutex		fLock;
			std::unique_ptr<Connection> fConnection;
};

}	// namespace BPrivate

#endif
