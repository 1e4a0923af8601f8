#include "MenuWindow.h"

#include <Menu.h>
#include <Message.h>

#include "MenuPrivate.h"


namespace BPrivate {


MenuWindow::MenuWindow(BRect frame, BMenu* menu)
	:
	BWindow(frame, menu != NULL ? menu->Name() : "menu",
		B_NO_BORDER_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL,
		B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			| B_NOT_RESIZABLE | B_AVOID_FOCUS | B_WILL_ACCEPT_FIRST_CLICK,
		B_ALL_WORKSPACES),
	fMenu(menu)
{
	fMenuWindow = true;
	if (fMenu == NULL)
		return;
	Lock();
	fMenu->MoveTo(0, 0);
	AddChild(fMenu);
	Unlock();
}


MenuWindow::~MenuWindow()
{
	// Quit by someone other than the bar: keep the menu alive for the item
	// that owns it, and let the bar know its menu is gone.
	BMenu* menu = DetachMenu();
	if (menu != NULL) {
		BMessenger bar = menu->fBarMessenger;
		menu->fBarMessenger = BMessenger();
		menu->fRootWindow = BMessenger();
		BMessage close(kMsgCloseMenus);
		close.AddPointer("menu", menu);
		bar.SendMessage(&close);
	}
}


BMenu*
MenuWindow::DetachMenu()
{
	BMenu* menu = fMenu;
	if (menu == NULL)
		return NULL;
	fMenu = NULL;
	menu->_ClearSelection();
	RemoveChild(menu);
	return menu;
}


}	// namespace BPrivate
