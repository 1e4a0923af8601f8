#ifndef _KITS_X11_POINTER_SOURCE_H
#define _KITS_X11_POINTER_SOURCE_H

#include "PointerSource.h"

namespace BPrivate {

class XConnection;

// The X server's pointer. Through XWayland it is right only while the
// pointer is over one of the server's own windows.
class X11PointerSource : public PointerSource {
public:
	explicit				X11PointerSource(XConnection* connection);

	virtual	const char*		Name() const { return "x11"; }
	virtual	bool			Read(BPoint* where, uint32* buttons);

private:
			XConnection*	fConnection;
};

}	// namespace BPrivate

#endif
