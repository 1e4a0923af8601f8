/*
 * Owns the X connection that pixels, raises and the resource lookup go through, and a thread that
 * watches a second connection, SDL's. Open builds the connection, the loss hook, the stop pipe and
 * the pointer source; Adopt then starts the thread. From there the two sides alternate: _Watch
 * sees input and calls the wake function, the main thread reads the events and calls Served, and
 * the watcher polls again. Stop undoes the hook and the thread, and the destructor runs it first.
 */
#include "XDesktop.h"

#include "DesktopPointer.h"
#include "XConnection.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace BPrivate {

XDesktop::XDesktop()
	:
	fServed(0),
	fWatching(false)
{
	// -1 marks an end that is not open, which CanWatch, Adopt and the destructor test for.
	fStopWatching[0] = fStopWatching[1] = -1;
}


std::unique_ptr<XDesktop>
XDesktop::Open(std::function<void()> lost)
{
	std::unique_ptr<XConnection> connection = XConnection::Open();
	if (!connection)
		return nullptr;
	std::unique_ptr<XDesktop> desktop(new XDesktop);
	desktop->fConnection = std::move(connection);
	desktop->fLostHandler = std::move(lost);
	// The hook holds a bare pointer, so Stop has to clear it before the object goes.
	XDesktop* raw = desktop.get();
	XConnection::WhenServerLost([raw] {
		// Inside Xlib, with that connection's lock held: nothing here
		// calls X.
		raw->fLost = true;
		if (raw->fLostHandler)
			raw->fLostHandler();
	});
	// Without the pipe the desktop still opens, but CanWatch is false and Adopt starts no thread.
	if (pipe2(desktop->fStopWatching, O_CLOEXEC) != 0)
		desktop->fStopWatching[0] = desktop->fStopWatching[1] = -1;
	desktop->fPointer = DesktopPointer::Open(desktop->fConnection.get());
	return desktop;
}


XDesktop::~XDesktop()
{
	Stop();
	for (int& fd : fStopWatching) {
		if (fd >= 0)
			close(fd);
		fd = -1;
	}
	// The pointer source was opened on the connection, so it goes while that still exists.
	fPointer.reset();
	if (fLost)
		(void)fConnection.release();
}


void
XDesktop::Stop()
{
	XConnection::WhenServerLost(nullptr);
	if (!fWatcher.joinable())
		return;
	{
		// Cleared under the lock, so the change cannot slip in between the watcher's test of it
		// and its going to sleep.
		std::lock_guard<std::mutex> held(fServedLock);
		fWatching = false;
	}
	fServedChanged.notify_all();
	// The watcher may be blocked in either of two places: the notify ends its wait for a serve,
	// this byte ends its poll.
	char stop = 0;
	while (write(fStopWatching[1], &stop, 1) < 0 && errno == EINTR)
		;
	fWatcher.join();
}


std::string
XDesktop::Dpi() const
{
	return fConnection->Resource("Xft.dpi", "Xft.Dpi");
}


void
XDesktop::Adopt(void* sdlDisplay, std::function<void()> wake)
{
	XConnection::SurviveLoss(sdlDisplay);
	// Once a watcher runs, a further connection is made to survive a loss but is not watched.
	if (fWatcher.joinable() || fStopWatching[0] < 0)
		return;
	int fd = XConnection::FileDescriptorOf(sdlDisplay);
	if (fd < 0)
		return;
	// What the thread uses is set before it starts, so it needs no lock to read fWake.
	fEventDisplay = sdlDisplay;
	fWake = std::move(wake);
	fWatching = true;
	fWatcher = std::thread([this, fd] { _Watch(fd); });
}


void
XDesktop::Served()
{
	{
		std::lock_guard<std::mutex> held(fServedLock);
		fServed++;
	}
	fServedChanged.notify_all();
}


bool
XDesktop::HasQueuedEvents() const
{
	return XConnection::HasQueuedEvents(fEventDisplay);
}


void
XDesktop::_Watch(int fd)
{
	// Xlib reads the connection on the main thread only; this thread just
	// waits for it to become readable, then until the main thread has
	// served (and so read it), before waiting again.
	for (;;) {
		struct pollfd files[2] = {{fd, POLLIN, 0},
			{fStopWatching[0], POLLIN, 0}};
		if (poll(files, 2, -1) < 0) {
			if (errno == EINTR)
				continue;
			return;
		}
		if (files[1].revents != 0)
			return;
		// The count is taken before the wake. If it is 4 and the main thread serves at once, it
		// becomes 5 and the wait below returns immediately; read after the wake it could already
		// be 5, and the watcher would sleep through that serve.
		uint64 seen;
		{
			std::lock_guard<std::mutex> held(fServedLock);
			seen = fServed;
		}
		fWake();
		// A closed or failed descriptor would make poll return at once each time, so the main
		// thread is woken this last time and the thread ends.
		if ((files[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
			return;
		std::unique_lock<std::mutex> held(fServedLock);
		fServedChanged.wait(held,
			[&] { return fServed != seen || !fWatching; });
		if (!fWatching)
			return;
	}
}


bool
XDesktop::CanPut(unsigned long window)
{
	return fConnection->CanPut(window);
}


void
XDesktop::Put(unsigned long window, const uint32* bits, int32 bitsWidth,
	int32 bitsHeight, int32 x, int32 y, int32 width, int32 height)
{
	fConnection->Put(window, bits, bitsWidth, bitsHeight, x, y, width, height);
}


void
XDesktop::Flush()
{
	fConnection->Flush();
}


void
XDesktop::Forget(unsigned long window)
{
	fConnection->Forget(window);
}


void
XDesktop::Raise(unsigned long window)
{
	fConnection->Raise(window);
}

}	// namespace BPrivate
