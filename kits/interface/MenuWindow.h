#ifndef _MENU_WINDOW_H
#define _MENU_WINDOW_H

#include <Window.h>

class BMenu;

namespace BPrivate {

// The borderless window an open submenu is shown in, above normal windows.
// The menu is lent to it: it leaves before the window goes, so closing the
// window never deletes the menu.
class MenuWindow : public BWindow {
public:
							MenuWindow(BRect frame, BMenu* menu);
	virtual					~MenuWindow();

	// Takes the menu out again; under the window's lock.
			BMenu*			DetachMenu();

private:
			BMenu*			fMenu;
};

}	// namespace BPrivate

#endif
