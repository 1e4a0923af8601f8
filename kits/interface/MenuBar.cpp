#include <MenuBar.h>

#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include "MenuPrivate.h"

#include <math.h>


BMenuBar::BMenuBar(BRect frame, const char* title, uint32 resizingMode,
	menu_layout layout, bool resizeToFit)
	:
	BMenu(frame, title, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS, layout,
		resizeToFit),
	fPressedItem(NULL),
	fButtonHeld(false),
	fFieldBar(false)
{
}


BMenuBar::~BMenuBar()
{
	_CloseMenus();
}


void
BMenuBar::AttachedToWindow()
{
	BMenu::AttachedToWindow();
	if (!fFieldBar)
		Window()->SetKeyMenuBar(this);
}


void
BMenuBar::DetachedFromWindow()
{
	_CloseMenus();
	if (Window() != NULL && Window()->KeyMenuBar() == this)
		Window()->SetKeyMenuBar(NULL);
	BMenu::DetachedFromWindow();
}


void
BMenuBar::Draw(BRect updateRect)
{
	BMenu::Draw(updateRect);

	BRect bounds = Bounds();
	SetHighColor(BPrivate::MenuShadowColor());
	if (fFieldBar) {
		// A pop-up button: a frame and a small arrow at the right.
		StrokeRect(bounds);
		float x = bounds.right - 10;
		float y = floorf((bounds.top + bounds.bottom) / 2) - 1;
		SetHighColor(ui_color(B_MENU_ITEM_TEXT_COLOR));
		for (int32 i = 0; i < 3; i++)
			StrokeLine(BPoint(x + i, y + i), BPoint(x + 4 - i, y + i));
	} else {
		StrokeLine(BPoint(bounds.left, bounds.bottom),
			BPoint(bounds.right, bounds.bottom));
	}
}


void
BMenuBar::MessageReceived(BMessage* message)
{
	if (message->what == BPrivate::kMsgPressNotice) {
		// A press on the bar itself or in the open menu is theirs to
		// handle; any other closes the menus.
		void* window = NULL;
		BPoint where;
		if (fSubmenuWindow == NULL
			|| message->FindPointer("window", &window) != B_OK
			|| message->FindPoint("screen_where", &where) != B_OK)
			return;
		if (window == fSubmenuWindow)
			return;
		if (window == Window() && Bounds().Contains(ConvertFromScreen(where)))
			return;
		_CloseMenus();
		return;
	}
	if (message->what == BPrivate::kMsgChooseItem) {
		void* item = NULL;
		if (message->FindPointer("item", &item) == B_OK)
			_ChooseFromOutside(static_cast<BMenuItem*>(item));
		return;
	}
	if (message->what != BPrivate::kMsgCloseMenus) {
		BMenu::MessageReceived(message);
		return;
	}
	// A request from a menu that has since been closed is stale.
	void* menu = NULL;
	if (message->FindPointer("menu", &menu) == B_OK
		&& (fSelected == NULL || fSelected->Submenu() != menu))
		return;
	_CloseMenus();
}


void
BMenuBar::MouseDown(BPoint where)
{
	fButtonHeld = true;
	BMenuItem* item = _HitItem(where);

	if (fSelected != NULL) {
		BMenuItem* open = fSelected;
		_CloseMenus();
		// A click on the open item only closes it.
		if (item == open)
			return;
	}
	if (!_IsSelectable(item))
		return;

	_Select(item);
	if (item->Submenu() != NULL)
		_Open(item);
	else
		fPressedItem = item;
}


void
BMenuBar::MouseUp(BPoint where)
{
	if (!fButtonHeld)
		return;
	fButtonHeld = false;

	if (fPressedItem != NULL) {
		BMenuItem* item = fPressedItem;
		fPressedItem = NULL;
		if (_HitItem(where) == item)
			_Invoke(item);
		_CloseMenus();
		return;
	}
	if (fSubmenuWindow == NULL || Bounds().Contains(where))
		return;

	// Released over the open menu (or outside everything): the menu decides
	// on its own thread.
	BMessage release(BPrivate::kMsgTrackRelease);
	release.AddPoint("screen_where", ConvertToScreen(where));
	fSubmenuMessenger.SendMessage(&release);
}


void
BMenuBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fSubmenuWindow == NULL)
		return;
	if (Bounds().Contains(where)) {
		BMenuItem* item = _HitItem(where);
		if (item != NULL && item != fSelected && item->Submenu() != NULL
			&& _IsSelectable(item))
			_SwitchTo(item);
		return;
	}
	if (fButtonHeld) {
		BMessage move(BPrivate::kMsgTrackMove);
		move.AddPoint("screen_where", ConvertToScreen(where));
		fSubmenuMessenger.SendMessage(&move);
	}
}


void
BMenuBar::_CloseMenus()
{
	_CloseSubmenu();
	fPressedItem = NULL;
	_Select(NULL);
}


// The item the pointer names may have gone since it was sent: it is only
// followed once found among the bar's own.
static BMenu*
holding_menu(BMenu* menu, const void* item)
{
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* candidate = menu->ItemAt(i);
		if (candidate == item)
			return menu;
		if (candidate->Submenu() != NULL) {
			if (BMenu* found = holding_menu(candidate->Submenu(), item))
				return found;
		}
	}
	return NULL;
}


void
BMenuBar::_ChooseFromOutside(BMenuItem* item)
{
	BMenu* menu = holding_menu(this, item);
	if (menu == NULL || menu == this || item->Submenu() != NULL
		|| !menu->_IsSelectable(item))
		return;
	BMenuItem* top = menu->Superitem();
	while (top != NULL && top->Menu() != this)
		top = top->Menu()->Superitem();
	if (top == NULL || !_IsSelectable(top) || !menu->IsEnabled())
		return;
	// What a click does: the bar's item highlighted, the choice invoked
	// from its closed menu, and the menus closed, which un-highlights it.
	_CloseMenus();
	_Select(top);
	menu->_Invoke(item);
	_CloseMenus();
}


BMenuItem*
BMenuBar::_HitItem(BPoint where) const
{
	// A menu field's bar is one button: all of it stands for its item, not
	// only the label.
	if (fFieldBar && Bounds().Contains(where))
		return ItemAt(0);
	return _ItemAt(where);
}


void
BMenuBar::_SwitchTo(BMenuItem* item)
{
	_CloseSubmenu();
	_Select(item);
	_Open(item);
}
