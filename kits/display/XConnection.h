#ifndef _KITS_X_CONNECTION_H
#define _KITS_X_CONNECTION_H

#include <Point.h>
#include <SupportDefs.h>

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

			bool			Read(BPoint* where, uint32* buttons);
	// Puts the window above the others and leaves the focus where it is.
			void			Raise(unsigned long window);
	// A value of the desktop's resources (those the server held when the
	// connection opened), or "" when it has none.
			std::string		Resource(const char* name, const char* className);

private:
							XConnection();
	struct Connection;
			std::mutex		fLock;
			std::unique_ptr<Connection> fConnection;
};

}	// namespace BPrivate

#endif
