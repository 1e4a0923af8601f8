#ifndef _KITS_APPLICATION_SCREEN_H
#define _KITS_APPLICATION_SCREEN_H

#include <SupportDefs.h>

class BWindow;

namespace BPrivate {

class DesktopService;

// What BApplication asks of the screen. The display, which is built on
// this kit, answers: it defines Default(), so that the application kit
// includes nothing of the kits above it.
class ApplicationScreen {
public:
	static	ApplicationScreen& Default();

	// The application's windows in creation order; the windows of open
	// menus are not among them.
	virtual	int32			CountApplicationWindows() const = 0;
	virtual	BWindow*		ApplicationWindowAt(int32 index) const = 0;
	// What Run serves on the main thread.
	virtual	DesktopService*	Desktop() const = 0;

protected:
							~ApplicationScreen() = default;
};

}	// namespace BPrivate

#endif
