/*
 * Holds the state of the modifier keys for the whole process and maps the interface's colour names
 * to fixed colours. _SetModifiers replaces the stored state, and modifiers() returns what was
 * stored last.
 */
#include <InterfaceDefs.h>

#include <Display.h>

#include <atomic>

namespace {
// Atomic, so that threads can read it without a lock while another stores a new state; it is 0
// until the first store.
std::atomic<uint32> sModifiers{0};
}	// namespace

uint32
modifiers()
{
	return sModifiers.load();
}


namespace BPrivate {

void
_SetModifiers(uint32 held)
{
	sModifiers.store(held);
}

}	// namespace BPrivate

rgb_color
ui_color(color_which which)
{
	switch (which) {
		case B_PANEL_BACKGROUND_COLOR:
			return make_color(216, 216, 216);
		case B_MENU_BACKGROUND_COLOR:
			return make_color(216, 216, 216);
		case B_MENU_SELECTED_BACKGROUND_COLOR:
			return make_color(168, 168, 168);
		case B_MENU_ITEM_TEXT_COLOR:
		case B_MENU_SELECTED_ITEM_TEXT_COLOR:
		case B_PANEL_TEXT_COLOR:
		case B_CONTROL_TEXT_COLOR:
		case B_CONTROL_MARK_COLOR:
		case B_LIST_ITEM_TEXT_COLOR:
			return make_color(0, 0, 0);
		case B_LIST_BACKGROUND_COLOR:
		case B_LIST_SELECTED_ITEM_TEXT_COLOR:
			return make_color(255, 255, 255);
		case B_LIST_SELECTED_BACKGROUND_COLOR:
			return make_color(115, 120, 184);
		case B_MENU_SELECTED_BORDER_COLOR:
			return make_color(96, 96, 96);
		case B_WINDOW_TAB_COLOR:
			return make_color(255, 203, 0);
		case B_KEYBOARD_NAVIGATION_COLOR:
			return make_color(0, 0, 229);
		case B_DESKTOP_COLOR:
		{
			// The display paints the screen with it where no window is.
			const uint32 desktop = BPrivate::Display::kDesktopColor;
			// Takes red from bits 16 to 23, green from 8 to 15 and blue from the lowest eight:
			// 0x336698 would give 51, 102, 152.
			return make_color((desktop >> 16) & 0xff, (desktop >> 8) & 0xff,
				desktop & 0xff);
		}
		case B_CONTROL_BACKGROUND_COLOR:
			return make_color(245, 245, 245);
		case B_CONTROL_BORDER_COLOR:
			return make_color(96, 96, 96);
		case B_CONTROL_HIGHLIGHT_COLOR:
			return make_color(115, 120, 184);
	}
	// Any value without a case above comes out as opaque black.
	return make_color(0, 0, 0);
}
