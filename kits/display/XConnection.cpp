#include "XConnection.h"

#include <AppDefs.h>

#include <cstring>

// Last: Xlib's macros would clash with the kits' names.
#include <X11/Xlib.h>
#include <X11/Xresource.h>

namespace BPrivate {

struct XConnection::Connection {
	::Display*	display = nullptr;
	::Window	root = 0;
};

XConnection::XConnection()
	:
	fConnection(new Connection)
{
}

XConnection::~XConnection()
{
	if (fConnection->display != nullptr)
		XCloseDisplay(fConnection->display);
}

std::unique_ptr<XConnection>
XConnection::Open()
{
	::Display* display = XOpenDisplay(NULL);
	if (display == nullptr)
		return nullptr;
	std::unique_ptr<XConnection> pointer(new XConnection);
	pointer->fConnection->display = display;
	pointer->fConnection->root = DefaultRootWindow(display);
	return pointer;
}

bool
XConnection::Read(BPoint* where, uint32* buttons)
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

void
XConnection::Raise(unsigned long window)
{
	std::lock_guard<std::mutex> held(fLock);
	XRaiseWindow(fConnection->display, (::Window)window);
	XFlush(fConnection->display);
}


std::string
XConnection::Resource(const char* name, const char* className)
{
	std::lock_guard<std::mutex> held(fLock);
	const char* resources = XResourceManagerString(fConnection->display);
	if (resources == NULL)
		return "";
	XrmInitialize();
	XrmDatabase database = XrmGetStringDatabase(resources);
	if (database == NULL)
		return "";
	std::string result;
	char* type = NULL;
	XrmValue value;
	if (XrmGetResource(database, name, className, &type, &value)
		&& value.addr != NULL)
		result.assign(value.addr, strnlen(value.addr, value.size));
	XrmDestroyDatabase(database);
	return result;
}

}	// namespace BPrivate
