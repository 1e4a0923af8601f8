#ifndef _KITS_DISPLAY_WINDOW_H
#define _KITS_DISPLAY_WINDOW_H

#include <Messenger.h>
#include <Rect.h>
#include <WindowDefs.h>

class BWindow;

namespace BPrivate {

// What the display asks of a window and tells it. The interface kit, which
// is built on the display, answers for each BWindow, so that the display
// includes nothing of the kits above it. Asked with the window's lock held,
// as the window calls the display, unless said otherwise.
class DisplayWindow {
public:
	// The window itself, for the display's callers above; never followed
	// here.
	virtual	BWindow*		Window() const = 0;
	virtual	BMessenger		Messenger() const = 0;

	virtual	BRect			Frame() const = 0;
	virtual	const char*		Title() const = 0;
	virtual	window_look		Look() const = 0;
	virtual	window_feel		Feel() const = 0;
	virtual	uint32			Flags() const = 0;
	// Smallest and largest width, then height.
	virtual	void			GetSizeLimits(float limits[4]) const = 0;
	// Show has run its thread, which answers messages from then on.
	virtual	bool			IsShown() const = 0;
	// Hidden since it was shown; never before.
	virtual	bool			IsHidden() const = 0;
	// An open menu's window, which the application does not count. From
	// any thread.
	virtual	bool			IsMenuWindow() const = 0;

	// What the user did to it on the desktop, which it follows as though
	// the program had asked.
	virtual	void			MovedByDesktop(float x, float y) = 0;
	virtual	void			ResizedByDesktop(float width, float height) = 0;

protected:
							~DisplayWindow() = default;
};

}	// namespace BPrivate

#endif
