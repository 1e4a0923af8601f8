#ifndef _MENU_PRIVATE_H
#define _MENU_PRIVATE_H

#include <InterfaceDefs.h>

namespace BPrivate {

// Messages between a menu bar and the submenu it opened; they cross
// threads, so neither side ever takes the other's lock out of order.
enum {
	// To the bar: close the menus.
	kMsgCloseMenus = '_MCL',
	// To the open submenu: a button released or the pointer moved while
	// the press that opened it is held ("screen_where").
	kMsgTrackRelease = '_MTR',
	kMsgTrackMove = '_MTM',
	// To a bar with an open menu: a button was pressed somewhere
	// ("screen_where", "window").
	kMsgPressNotice = '_MPN',
	// To a bar, from outside its menus (a desktop panel showing them): choose
	// "item" (pointer) of one of its menus as a click in the bar would.
	kMsgChooseItem = '_MCH'
};

// Space around an item's content, by the layout of its menu.
struct MenuPadding {
	float	left;
	float	top;
	float	right;
	float	bottom;
};

const MenuPadding kRowPadding = {6, 2, 6, 2};
const MenuPadding kColumnPadding = {20, 2, 12, 2};
// A column menu keeps a one-pixel border around its items.
const float kColumnBorder = 1;
const float kShortcutGap = 16;

// The darker shade of the menu colour that menu frames and separators use.
inline rgb_color
MenuShadowColor()
{
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	return make_color(background.red * 5 / 8, background.green * 5 / 8,
		background.blue * 5 / 8);
}

}	// namespace BPrivate

#endif
