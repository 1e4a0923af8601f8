#include "DesktopPointer.h"

#include <AppDefs.h>

// Last: Xlib's macros would clash with the kits' names.
#include <X11/Xlib.h>

namespace BPrivate {

struct DesktopPointer::Connection {
	::Display*	display = nullptr;
	::Window	root = 0;
};

DesktopPointer::DesktopPointer()
	:
	fConnection(new Connection)
{
}

DesktopPointer::~DesktopPointer()
{
	if (fConnection->display != nullptr)
		XCloseDisplay(fConnection->display);
}

std::unique_ptr<DesktopPointer>
DesktopPointer::Open()
{
	::Display* display = XOpenDisplay(NULL);
	if (display == nullptr)
		return nullptr;
	std::unique_ptr<DesktopPointer> pointer(new DesktopPointer);
	pointer->fConnection->display = display;
	pointer->fConnection->root = DefaultRootWindow(display);
	return pointer;
}

bool
DesktopPointer::Read(BPoint* where, uint32* buttons)
{
	std::lock_guard<std::mutex> held(fLock);
	::Window rootReturn;
	::Window child;
	int rootX;
	int rootY;
	int windowX;
	int windowY;
	unsigned int mask;
	if (!XQueryPointer(fConnection->display, fConnection->root, &rootReturn,
			&child, &rootX, &rootY, &windowX, &windowY, &mask))
		return false;
	if (where != NULL)
		*where = BPoint(rootX, rootY);
	if (buttons != NULL) {
		uint32 result = 0;
		if ((mask & Button1Mask) != 0)
			result |= B_PRIMARY_MOUSE_BUTTON;
		if ((mask & Button3Mask) != 0)
			result |= B_SECONDARY_MOUSE_BUTTON;
		if ((mask & Button2Mask) != 0)
			result |= B_TERTIARY_MOUSE_BUTTON;
		*buttons = result;
	}
	return true;
}

}	// namespace BPrivate
