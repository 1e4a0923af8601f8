#ifndef _MENU_WINDOW_H
#define _MENU_WINDOW_H

#include <Window.h>

class BMenu;

namespace BPrivate {

class MenuScroller;

// The borderless window an open submenu is shown in, above normal windows.
// The menu is lent to it: it leaves before the window goes, so closing the
// window never deletes the menu. A menu taller than the window scrolls in
// it, between an arrow strip at each end, by the arrows and the wheel.
class MenuWindow : public BWindow {
public:
	// The strips' height, and how often a resting pointer scrolls.
	static	constexpr float	kScrollerHeight = 12;
	static	constexpr bigtime_t kScrollRate = 50000;
	// Rows per notch of the wheel.
	static	constexpr float	kWheelRows = 3;

							MenuWindow(BRect frame, BMenu* menu);
	virtual					~MenuWindow();

	virtual	void			MessageReceived(BMessage* message);

	// Takes the menu out again; under the window's lock.
			BMenu*			DetachMenu();

	// After the menu changed size: as wide as it, and as tall as it up to
	// the screen's bottom, scrolling beyond.
			void			MenuResized();
	// By rows, up for negative counts; stops at either end.
			void			ScrollMenuBy(float rows);
	// How far the menu's top lies above the top of what is shown.
			float			MenuScroll() const { return fScroll; }
	// False over an arrow strip or outside the window: whatever of the
	// menu lies there is out of sight, and cannot be chosen.
			bool			ShowsMenuAt(BPoint screenWhere) const;

private:
			void			_ScrollTo(float scroll);
			float			_RowHeight() const;

			BMenu*			fMenu;
			MenuScroller*	fUp;
			MenuScroller*	fDown;
			float			fScroll;
};

}	// namespace BPrivate

#endif
