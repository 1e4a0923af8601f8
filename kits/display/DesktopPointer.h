#ifndef _KITS_DESKTOP_POINTER_H
#define _KITS_DESKTOP_POINTER_H

#include <Point.h>
#include <SupportDefs.h>

#include <memory>
#include <mutex>

namespace BPrivate {

// Reads the pointer of the X desktop through a connection of its own, so
// that any thread may ask. Under X the server knows where the pointer is
// even when no window of ours saw it move.
class DesktopPointer {
public:
	// Null when there is no X server to ask.
	static	std::unique_ptr<DesktopPointer> Open();
							~DesktopPointer();

			bool			Read(BPoint* where, uint32* buttons);

private:
							DesktopPointer();
	struct Connection;
			std::mutex		fLock;
			std::unique_ptr<Connection> fConnection;
};

}	// namespace BPrivate

#endif
