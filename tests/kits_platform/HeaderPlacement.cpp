// InterfaceDefs.h declares what the platform's does, and no more: each
// name below would clash with one that strayed into it, and this file
// would not build. Their own headers are held in DeclarationsTest.cpp.

#include <InterfaceDefs.h>

namespace {

// Window.h, View.h, Menu.h and Control.h are where these live.
enum StrayProbe {
	B_NO_BORDER_WINDOW_LOOK,
	B_FLOATING_ALL_WINDOW_FEEL,
	B_TITLED_WINDOW,
	B_NOT_CLOSABLE,
	B_AVOID_FOCUS,
	B_FULL_UPDATE_ON_RESIZE,
	B_WILL_DRAW,
	B_PULSE_NEEDED,
	B_ITEMS_IN_COLUMN,
	B_CONTROL_OFF,
	B_CONTROL_ON
};

struct window_type {};
struct window_look {};
struct window_feel {};
struct menu_layout {};

}	// namespace

#ifdef B_FOLLOW_ALL
#error "resizing modes belong to View.h"
#endif
#ifdef B_ALL_WORKSPACES
#error "workspaces belong to Window.h"
#endif

// Naming each probe is ambiguous, and so an error, if InterfaceDefs.h
// declares the same name.
int
StrayProbeSum()
{
	return B_NO_BORDER_WINDOW_LOOK + B_FLOATING_ALL_WINDOW_FEEL
		+ B_TITLED_WINDOW + B_NOT_CLOSABLE + B_AVOID_FOCUS
		+ B_FULL_UPDATE_ON_RESIZE + B_WILL_DRAW + B_PULSE_NEEDED
		+ B_ITEMS_IN_COLUMN + B_CONTROL_OFF + B_CONTROL_ON
		+ (int)(sizeof(window_type) + sizeof(window_look) + sizeof(window_feel)
			+ sizeof(menu_layout));
}
