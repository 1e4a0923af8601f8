/*
 * Keeps one Xlib connection from Open() to destruction and lends it to XScreen for each search, so
 * Open() must succeed before Find().
 */
#include "XWindows.h"

#include "XScreen.h"

#include <cstdlib>

#include <X11/Xlib.h>


XWindows::XWindows()
	:
	fDisplay(NULL)
{
}


XWindows::~XWindows()
{
	// A failed Open() leaves NULL here, which XCloseDisplay() cannot take.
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
	return XScreen::FindWindowOn(fDisplay, title, x, y, width, height);
}
