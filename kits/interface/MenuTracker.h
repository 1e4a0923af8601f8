#ifndef _MENU_TRACKER_H
#define _MENU_TRACKER_H

#include <Messenger.h>
#include <Point.h>

class BHandler;
class BWindow;

namespace BPrivate {

// Bars with an open menu hear of every press of a button anywhere on the
// screen, so that a press outside their menus closes them.
class MenuTracker {
public:
	static	void			Watch(const BHandler* bar);
	static	void			Unwatch(const BHandler* bar);
	// The display's press watcher from the first Watch on, called outside
	// its lock: the window that gets the press (NULL for none) and where it
	// is, in screen coordinates.
	static	void			NoticePress(BWindow* target, BPoint screenWhere);
};

}	// namespace BPrivate

#endif
