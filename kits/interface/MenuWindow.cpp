/*
 * Shows a borrowed menu in a window sized to it and the screen, and slides the menu inside when it
 * is too tall. MenuResized() sets the size and adds or removes the two strips. Wheel, strips and
 * resizing all end in _ScrollTo(), which clamps the offset, moves the menu and updates the arrows.
 * Once DetachMenu() has handed the menu back, resizing and scrolling do nothing.
 */
#include "MenuWindow.h"

#include <AppDefs.h>
#include <Display.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>

#include "MenuPrivate.h"
#include "MenuScroller.h"

#include <algorithm>
#include <math.h>


namespace BPrivate {


MenuWindow::MenuWindow(BRect frame, BMenu* menu)
	:
	BWindow(frame, menu != NULL ? menu->Name() : "menu",
		B_NO_BORDER_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL,
		B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			| B_NOT_RESIZABLE | B_AVOID_FOCUS | B_WILL_ACCEPT_FIRST_CLICK,
		B_ALL_WORKSPACES),
	fMenu(menu),
	fUp(NULL),
	fDown(NULL),
	fScroll(0)
{
	fMenuWindow = true;
	if (fMenu == NULL)
		return;
	Lock();
	fMenu->MoveTo(0, 0);
	AddChild(fMenu);
	MenuResized();
	Unlock();
}


MenuWindow::~MenuWindow()
{
	// Quit by someone other than the bar: keep the menu alive for the item
	// that owns it, and let the bar know its menu is gone.
	BMenu* menu = DetachMenu();
	if (menu != NULL) {
		// Copied before the menu's messengers are reset, as the close message still has to reach
		// the bar.
		BMessenger bar = menu->fBarMessenger;
		menu->fBarMessenger = BMessenger();
		menu->fRootWindow = BMessenger();
		BMessage close(kMsgCloseMenus);
		close.AddPointer("menu", menu);
		bar.SendMessage(&close);
	}
}


void
MenuWindow::MessageReceived(BMessage* message)
{
	float delta;
	if (message->what == B_MOUSE_WHEEL_CHANGED
		&& message->FindFloat("be:wheel_delta_y", &delta) == B_OK) {
		ScrollMenuBy(delta * kWheelRows);
		return;
	}
	BWindow::MessageReceived(message);
}


BMenu*
MenuWindow::DetachMenu()
{
	BMenu* menu = fMenu;
	if (menu == NULL)
		return NULL;
	// A second call now returns NULL, so the destructor sends no close message for a menu already
	// taken out.
	fMenu = NULL;
	menu->_ClearSelection();
	RemoveChild(menu);
	// Put back where it lies in a window of its own.
	menu->MoveTo(0, 0);
	return menu;
}


void
MenuWindow::MenuResized()
{
	if (fMenu == NULL)
		return;
	BRect menuBounds = fMenu->Bounds();
	BRect screen = Display::Default().ScreenFrame();
	float top = Frame().top;
	// At least 36, room for both strips and a band of menu. With the screen ending at 767, a top
	// of 700 gives 67, but a top of 750 gives 36 instead of 17.
	float room = std::max(screen.bottom - top, 3 * kScrollerHeight);
	float height = std::min(menuBounds.Height(), room);
	ResizeTo(menuBounds.Width(), height);

	bool scrolls = menuBounds.Height() > height;
	if (scrolls && fUp == NULL) {
		BRect strip(0, 0, menuBounds.Width(), kScrollerHeight - 1);
		fUp = new MenuScroller(strip, MenuScroller::kUp);
		AddChild(fUp);
		// A height of 299 means pixels 0 to 299, so the lower strip covers 288 to 299.
		strip.OffsetTo(0, height - kScrollerHeight + 1);
		fDown = new MenuScroller(strip, MenuScroller::kDown);
		AddChild(fDown);
		SetPulseRate(kScrollRate);
	} else if (!scrolls && fUp != NULL) {
		for (MenuScroller* scroller : {fUp, fDown}) {
			RemoveChild(scroller);
			delete scroller;
		}
		fUp = fDown = NULL;
	}
	// Needed even if nobody scrolled: a menu that shrank may leave fScroll past its new end.
	_ScrollTo(fScroll);
}


void
MenuWindow::ScrollMenuBy(float rows)
{
	_ScrollTo(fScroll + rows * _RowHeight());
}


bool
MenuWindow::ShowsMenuAt(BPoint screenWhere) const
{
	BRect frame = Frame();
	BPoint where(screenWhere.x - frame.left, screenWhere.y - frame.top);
	BRect shown = Bounds();
	if (fUp != NULL) {
		shown.top += kScrollerHeight;
		shown.bottom -= kScrollerHeight;
	}
	// Pixel (x, y) spans [x, x + 1).
	return where.x >= shown.left && where.x < shown.right + 1
		&& where.y >= shown.top && where.y < shown.bottom + 1;
}


void
MenuWindow::_ScrollTo(float scroll)
{
	if (fMenu == NULL)
		return;
	if (fUp == NULL) {
		fScroll = 0;
		fMenu->MoveTo(0, 0);
		return;
	}
	// Height() is one less than the pixels covered. A window of 300 pixels shows 276 between the
	// strips, so a menu of 500 scrolls by at most 224.
	float shown = Bounds().Height() + 1 - 2 * kScrollerHeight;
	float most = std::max(fMenu->Bounds().Height() + 1 - shown, 0.0f);
	fScroll = std::clamp(scroll, 0.0f, most);
	// At 0 the first row starts right below the upper strip; at the far end the menu's last pixel
	// lies right above the lower one.
	fMenu->MoveTo(0, kScrollerHeight - fScroll);
	fUp->SetActive(fScroll > 0);
	fDown->SetActive(fScroll < most);
}


float
MenuWindow::_RowHeight() const
{
	// The mean of the rows, so that a separator at the top does not set it.
	int32 count = fMenu != NULL ? fMenu->CountItems() : 0;
	if (count == 0)
		return 16;
	// In whole pixels: 500 pixels over 24 items give 20.
	return std::max(floorf((fMenu->Bounds().Height() + 1) / count), 4.0f);
}


}	// namespace BPrivate
