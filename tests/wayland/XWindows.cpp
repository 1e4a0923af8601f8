#include "XWindows.h"

#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>


XWindows::XWindows()
	:
	fDisplay(NULL)
{
}


XWindows::~XWindows()
{
	if (fDisplay != NULL)
		XCloseDisplay(static_cast<::Display*>(fDisplay));
}


bool
XWindows::Open(const std::string& display, const std::string& authority)
{
	// Xlib reads the authority from the environment only.
	if (!authority.empty())
		setenv("XAUTHORITY", authority.c_str(), 1);
	fDisplay = XOpenDisplay(display.c_str());
	return fDisplay != NULL;
}


bool
XWindows::Find(const char* title, int32* x, int32* y, int32* width,
	int32* height)
{
	::Display* display = static_cast<::Display*>(fDisplay);
	if (display == NULL)
		return false;
	::Window root = DefaultRootWindow(display);
	::Window rootReturn;
	::Window parent;
	::Window* children = NULL;
	unsigned int count = 0;
	if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
		return false;
	bool found = false;
	for (unsigned int i = 0; i < count && !found; i++) {
		XWindowAttributes attributes;
		if (!XGetWindowAttributes(display, children[i], &attributes)
			|| attributes.map_state != IsViewable)
			continue;
		char* name = NULL;
		if (XFetchName(display, children[i], &name) && name != NULL) {
			if (strcmp(name, title) == 0) {
				*x = attributes.x;
				*y = attributes.y;
				if (width != NULL)
					*width = attributes.width;
				if (height != NULL)
					*height = attributes.height;
				found = true;
			}
			XFree(name);
		}
	}
	if (children != NULL)
		XFree(children);
	return found;
}
