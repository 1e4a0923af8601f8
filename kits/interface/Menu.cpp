/*
 * Lays out, draws and tracks menus, whether they stand in a bar or open in a window of their own.
 * _Layout measures the items and gives each a frame, which drawing and hit tests then use. Pointer
 * events reach _Select and _Invoke either directly or as tracking messages in screen coordinates.
 * _Open puts a submenu into a MenuWindow and gives it messengers to report back with;
 * _CloseSubmenu takes it out again under that window's lock. A menu owns its items, and the links
 * between items and menus run both ways, so both ends have to be changed together.
 */
#include <Menu.h>

#include <AppDefs.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <SeparatorItem.h>
#include <Window.h>

#include <Display.h>

#include "MenuPrivate.h"
#include "MenuTracker.h"
#include "MenuWindow.h"

#include <math.h>
#include <string.h>

#include <algorithm>


using BPrivate::MenuPadding;


static const MenuPadding&
padding_for(menu_layout layout)
{
	return layout == B_ITEMS_IN_ROW ? BPrivate::kRowPadding
									: BPrivate::kColumnPadding;
}


// An item without a label is never found by name, not even by the empty
// one.
static bool
labels_equal(const char* label, const char* name)
{
	return label != NULL && name != NULL && strcmp(label, name) == 0;
}


// Depth first: each item before the items of its submenu.
template <typename Match>
static BMenuItem*
find_item(const BMenu* menu, const Match& match)
{
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (match(item))
			return item;
		if (item->Submenu() != NULL) {
			BMenuItem* found = find_item(item->Submenu(), match);
			if (found != NULL)
				return found;
		}
	}
	return NULL;
}


BMenu::BMenu(const char* name, menu_layout layout)
	:
	BView(BRect(0, 0, 0, 0), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	fLayout(layout),
	fResizeToFit(true),
	fRadioMode(false),
	fLabelFromMarked(false),
	fEnabled(true),
	fSuperitem(NULL),
	fSelected(NULL),
	fSubmenuWindow(NULL),
	fLayoutPending(false)
{
	SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
	// While this constructor runs the object is not yet a BMenuBar, so the dynamic_cast in _Layout
	// finds no bar here, even for one.
	_Layout();
}


BMenu::BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
	menu_layout layout, bool resizeToFit)
	:
	BView(frame, name, resizingMode, flags),
	fLayout(layout),
	fResizeToFit(resizeToFit),
	fRadioMode(false),
	fLabelFromMarked(false),
	fEnabled(true),
	fSuperitem(NULL),
	fSelected(NULL),
	fSubmenuWindow(NULL),
	fLayoutPending(false)
{
	SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
	_Layout();
}


BMenu::~BMenu()
{
	// The submenu's window goes first, while the item that holds the submenu still exists.
	_CloseSubmenu();
	fSelected = NULL;
	for (BMenuItem* item : fItems) {
		// Cut before the delete, so the item no longer points at a menu that is being taken apart.
		item->fSuper = NULL;
		delete item;
	}
	fItems.clear();
	// The superitem may outlive its menu and must not keep a pointer to it.
	if (fSuperitem != NULL)
		fSuperitem->fSubmenu = NULL;
}


void
BMenu::AttachedToWindow()
{
	BView::AttachedToWindow();
	// Settles whatever layout _ItemsChanged put off while there was no window.
	_Layout();
}


void
BMenu::DetachedFromWindow()
{
	// A submenu must not stay open once the menu it hangs from has left its window.
	_CloseSubmenu();
	BView::DetachedFromWindow();
}


void
BMenu::Draw(BRect updateRect)
{
	for (BMenuItem* item : fItems) {
		if (item->Frame().Intersects(updateRect))
			item->Draw();
	}
	if (fLayout == B_ITEMS_IN_COLUMN) {
		SetHighColor(BPrivate::MenuShadowColor());
		StrokeRect(Bounds());
	}
}


void
BMenu::MouseDown(BPoint where)
{
	BMenuItem* item = _ShownItemAt(where);
	// _IsSelectable accepts NULL, so a press beside the items, on a separator or on a disabled
	// item clears the selection.
	_Select(_IsSelectable(item) ? item : NULL);
}


void
BMenu::MouseUp(BPoint where)
{
	BMenuItem* item = _ShownItemAt(where);
	if (_IsSelectable(item))
		_Invoke(item);
}


void
BMenu::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (transit == B_EXITED_VIEW || transit == B_OUTSIDE_VIEW) {
		_Select(NULL);
		return;
	}
	BMenuItem* item = _ShownItemAt(where);
	_Select(_IsSelectable(item) ? item : NULL);
}


void
BMenu::MessageReceived(BMessage* message)
{
	BPoint where;
	switch (message->what) {
		// Tracking messages give the pointer in screen coordinates; one without a point is
		// ignored.
		case BPrivate::kMsgTrackRelease:
			if (message->FindPoint("screen_where", &where) == B_OK)
				_TrackRelease(where);
			break;
		case BPrivate::kMsgTrackMove:
			if (message->FindPoint("screen_where", &where) == B_OK)
				_TrackMove(where);
			break;
		case B_MOUSE_WHEEL_CHANGED:
			// The menu scrolls in its window, if it is taller than that.
			if (BPrivate::MenuWindow* window = _OwnWindow())
				window->MessageReceived(message);
			else
				BView::MessageReceived(message);
			break;
		default:
			BView::MessageReceived(message);
			break;
	}
}


bool
BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}


bool
BMenu::AddItem(BMenuItem* item, int32 index)
{
	// An item is in one menu at a time, so one that already has a menu is refused and stays the
	// caller's. An item that is accepted belongs to this menu, whose destructor deletes it.
	if (item == NULL || item->fSuper != NULL || index < 0
		|| index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	item->_SetMenu(this);
	// In radio mode an item that arrives marked takes the mark from the others.
	if (fRadioMode && item->IsMarked())
		_ItemMarked(item);
	_ItemsChanged();
	return true;
}


bool
BMenu::AddItem(BMenu* menu)
{
	return AddItem(menu, CountItems());
}


bool
BMenu::AddItem(BMenu* menu, int32 index)
{
	// A menu hangs from one item at a time, so one that has a superitem is refused.
	if (menu == NULL || menu->fSuperitem != NULL)
		return false;
	BMenuItem* item = new BMenuItem(menu);
	if (AddItem(item, index))
		return true;
	// The menu stays the caller's when it could not be added.
	item->fSubmenu = NULL;
	// Both links are cut before the item is deleted, so that it leaves the menu alone.
	menu->fSuperitem = NULL;
	delete item;
	return false;
}


bool
BMenu::AddSeparatorItem()
{
	BMenuItem* item = new BSeparatorItem();
	if (AddItem(item))
		return true;
	delete item;
	return false;
}


bool
BMenu::RemoveItem(BMenuItem* item)
{
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	return RemoveItem(index) != NULL;
}


BMenuItem*
BMenu::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return NULL;
	BMenuItem* item = fItems[index];
	// The selected item may have its submenu open, and that has to close while the item is still
	// part of this menu.
	if (item == fSelected) {
		// A bar forgets its pressed item with the rest.
		BMenuBar* bar = dynamic_cast<BMenuBar*>(this);
		if (bar != NULL)
			bar->_CloseMenus();
		else
			_CloseSubmenu();
		fSelected = NULL;
	}
	fItems.erase(fItems.begin() + index);
	item->_SetMenu(NULL);
	_ItemsChanged();
	// From here on the item belongs to the caller.
	return item;
}


bool
BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	for (int32 i = 0; i < count; i++) {
		BMenuItem* item = RemoveItem(index);
		// Without deleteItems the removed items live on, and the caller must hold pointers to them
		// already, as none are returned.
		if (deleteItems)
			delete item;
	}
	return true;
}


BMenuItem*
BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return NULL;
	return fItems[index];
}


BMenu*
BMenu::SubmenuAt(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != NULL ? item->Submenu() : NULL;
}


int32
BMenu::CountItems() const
{
	return (int32)fItems.size();
}


int32
BMenu::IndexOf(BMenuItem* item) const
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	if (found == fItems.end())
		return -1;
	return (int32)(found - fItems.begin());
}


BMenuItem*
BMenu::FindItem(uint32 command) const
{
	return find_item(this, [command](const BMenuItem* item) {
		// Items without a message are passed over, so a search for command 0 does not stop at
		// them.
		return item->Message() != NULL && item->Command() == command;
	});
}


BMenuItem*
BMenu::FindItem(const char* name) const
{
	return find_item(this, [name](const BMenuItem* item) {
		return labels_equal(item->Label(), name);
	});
}


BMenuItem*
BMenu::FindMarked()
{
	// Only this menu's own items count, not those of its submenus; the first mark from the top
	// wins.
	for (BMenuItem* item : fItems) {
		if (item->IsMarked())
			return item;
	}
	return NULL;
}


status_t
BMenu::SetTargetForItems(BHandler* target)
{
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		status_t status = item->SetTarget(target);
		// A failure does not end the loop: the other items still get their target, and the last
		// error is returned.
		if (status != B_OK)
			result = status;
	}
	return result;
}


status_t
BMenu::SetTargetForItems(BMessenger messenger)
{
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		status_t status = item->SetTarget(messenger);
		if (status != B_OK)
			result = status;
	}
	return result;
}


void
BMenu::SetEnabled(bool enable)
{
	if (fEnabled == enable)
		return;
	fEnabled = enable;
	if (fSuperitem != NULL) {
		// The superitem takes on the same state, so the menu above shows whether this one can be
		// used.
		fSuperitem->fEnabled = enable;
		fSuperitem->_Invalidate();
	}
	if (Window() != NULL)
		Invalidate();
}


void
BMenu::SetRadioMode(bool on)
{
	// Marks stay as they are; the next mark set clears the others.
	fRadioMode = on;
	// A label taken from the mark needs a single mark, so it ends with radio mode.
	if (!on)
		SetLabelFromMarked(false);
}


void
BMenu::SetLabelFromMarked(bool on)
{
	fLabelFromMarked = on;
	if (on) {
		// The two setters do not loop: this one calls SetRadioMode only to turn it on, and that
		// one calls back only when it is turned off.
		SetRadioMode(true);
		_UpdateLabelFromMarked();
	}
}


bool
BMenu::IsLabelFromMarked()
{
	return fLabelFromMarked;
}


bool
BMenu::IsEnabled() const
{
	if (!fEnabled)
		return false;
	// Each menu further up must be enabled as well, so disabling a bar disables everything below
	// it.
	BMenu* super = Supermenu();
	return super == NULL || super->IsEnabled();
}


bool
BMenu::IsRadioMode() const
{
	return fRadioMode;
}


BMenuItem*
BMenu::Superitem() const
{
	return fSuperitem;
}


BMenu*
BMenu::Supermenu() const
{
	return fSuperitem != NULL ? fSuperitem->Menu() : NULL;
}


menu_layout
BMenu::Layout() const
{
	return fLayout;
}


void
BMenu::_ItemsChanged()
{
	// A menu off screen is laid out once, when it is shown or measured,
	// so that filling it with n items costs n and not n squared.
	if (Window() == NULL) {
		fLayoutPending = true;
		return;
	}
	_Layout();
	Invalidate();
}


void
BMenu::_LayoutIfPending()
{
	if (fLayoutPending)
		_Layout();
}


// Measures the items, places them and, with fResizeToFit, sizes the view around them. Frames and
// bounds are inclusive, which is why the edges below carry a - 1.
void
BMenu::_Layout()
{
	fLayoutPending = false;
	const MenuPadding& pad = padding_for(fLayout);
	size_t count = fItems.size();
	std::vector<float> widths(count);
	std::vector<float> heights(count);
	float maxWidth = 0;
	float maxHeight = 0;
	// All items are measured before any is placed, because a row needs the tallest of them and a
	// column the widest.
	for (size_t i = 0; i < count; i++) {
		float width = 0;
		float height = 0;
		fItems[i]->GetContentSize(&width, &height);
		// Whole pixels keep the items' edges on the pixel grid.
		widths[i] = ceilf(std::max(width, 0.0f));
		heights[i] = ceilf(std::max(height, 0.0f));
		maxWidth = std::max(maxWidth, widths[i]);
		maxHeight = std::max(maxHeight, heights[i]);
	}

	BRect bounds = Bounds();
	float width = bounds.Width();
	float height = bounds.Height();

	if (fLayout == B_ITEMS_IN_ROW) {
		// A bar is as tall as a line of text, even while empty.
		font_height fontHeight;
		GetFontHeight(&fontHeight);
		maxHeight = std::max(maxHeight,
			ceilf(fontHeight.ascent + fontHeight.descent + fontHeight.leading));
		// The bar's own lines lie outside its items: a line below a
		// bar, a frame around a menu field's.
		BMenuBar* bar = dynamic_cast<BMenuBar*>(this);
		bool framed = bar != NULL && bar->fFieldBar;
		float inset = framed ? 1 : 0;
		float below = bar != NULL ? 1 : 0;
		float itemHeight = pad.top + maxHeight + pad.bottom;
		if (!fResizeToFit) {
			// A bar of fixed height stretches its items to fill it. Bounds 20 high hold 21 pixels;
			// without a frame, less the line below, the items get 20.
			itemHeight = std::max(itemHeight,
				floorf(bounds.Height()) + 1 - inset - below);
		}
		float x = inset;
		for (size_t i = 0; i < count; i++) {
			// The frames meet without a gap. With padding of 8 on both sides and a width of 30,
			// the first one runs from 0 to 45 and the next starts at 46.
			BRect frame(x, inset, x + pad.left + widths[i] + pad.right - 1,
				inset + itemHeight - 1);
			// Lower items are centred in the row, rounded down to a whole pixel: of 5 spare
			// pixels, 2 go above.
			BPoint content(x + pad.left,
				inset + floorf((itemHeight - heights[i]) / 2));
			fItems[i]->_SetFrame(frame, content);
			x = frame.right + 1;
		}
		if (fResizeToFit) {
			const uint32 kHorizontal = (_VIEW_LEFT_ << 8) | _VIEW_RIGHT_;
			// A bar that follows both the left and the right edge gets its width from its parent,
			// so only its height is fitted.
			if ((ResizingMode() & 0x0f0f) != kHorizontal)
				width = std::max(x + inset - 1, 0.0f);
			height = inset + itemHeight + below - 1;
		}
	} else {
		float border = BPrivate::kColumnBorder;
		float shortcuts = 0;
		for (BMenuItem* item : fItems) {
			if (item->fShortcutChar != 0) {
				// The widest shortcut and the widest label may belong to different items, so their
				// widths are added: 80 and 30 need 110 plus the gap.
				shortcuts = std::max(shortcuts,
					ceilf(StringWidth(item->_ShortcutLabel().String())));
			}
		}
		// The shortcuts stand in a column of their own at the right.
		if (shortcuts > 0)
			maxWidth += BPrivate::kShortcutGap + shortcuts;
		float itemWidth = pad.left + maxWidth + pad.right;
		float y = border;
		for (size_t i = 0; i < count; i++) {
			// Every item is as wide as the whole column, however short its label.
			BRect frame(border, y, border + itemWidth - 1,
				y + pad.top + heights[i] + pad.bottom - 1);
			fItems[i]->_SetFrame(frame, BPoint(border + pad.left, y + pad.top));
			y = frame.bottom + 1;
		}
		if (fResizeToFit) {
			width = itemWidth + 2 * border - 1;
			// y is already one past the last item. With a border of 1 and one item 18 high, y is
			// 19 and so is the height, which is 20 pixels: 1 + 18 + 1.
			height = y + border - 1;
		}
	}

	if (width != bounds.Width() || height != bounds.Height()) {
		ResizeTo(width, height);
		// An open menu's window fits the menu, as far as the screen lets it.
		BPrivate::MenuWindow* window = _OwnWindow();
		if (window != NULL)
			window->MenuResized();
	}
}


void
BMenu::_ItemMarked(BMenuItem* item)
{
	if (item != NULL && fRadioMode) {
		for (BMenuItem* other : fItems) {
			if (other != item && other->fMark) {
				// The field is written directly, so that unmarking the others does not lead back
				// here.
				other->fMark = false;
				other->_Invalidate();
			}
		}
	}
	// While open in its own window the menu runs on that window's thread;
	// the bar takes over the label when it closes the menu.
	if (fSuperitem == NULL || Window() == NULL)
		_UpdateLabelFromMarked();
}


BPrivate::MenuWindow*
BMenu::_OwnWindow() const
{
	// Without a superitem or a window there is no menu window to resize or scroll, and callers
	// treat NULL as a menu shown in place.
	if (fSuperitem == NULL || Window() == NULL)
		return NULL;
	return dynamic_cast<BPrivate::MenuWindow*>(Window());
}


BMenuItem*
BMenu::_ShownItemAt(BPoint where) const
{
	BPrivate::MenuWindow* window = _OwnWindow();
	// A menu can be taller than its window, so a point may lie in an item's frame where the item
	// is not shown. The window is asked first.
	if (window != NULL && !window->ShowsMenuAt(ConvertToScreen(where)))
		return NULL;
	return _ItemAt(where);
}


BMenuItem*
BMenu::_ItemAt(BPoint where) const
{
	for (BMenuItem* item : fItems) {
		if (item->Frame().Contains(where))
			return item;
	}
	return NULL;
}


void
BMenu::_Select(BMenuItem* item)
{
	if (item == fSelected)
		return;
	BMenuItem* previous = fSelected;
	// Stored before the highlights change, so an item asking for the selection while it redraws
	// already gets the new one.
	fSelected = item;
	if (previous != NULL)
		previous->Highlight(false);
	if (item != NULL)
		item->Highlight(true);
}


void
BMenu::_Invoke(BMenuItem* item)
{
	if (!_IsSelectable(item) || item->Submenu() != NULL)
		return;
	item->Invoke();
	// Only an open submenu has anything to close. It asks the menu that opened it by message, as
	// that one lives in another window with a thread of its own.
	if (fSuperitem != NULL && Window() != NULL) {
		BMessage close(BPrivate::kMsgCloseMenus);
		close.AddPointer("menu", this);
		fBarMessenger.SendMessage(&close);
	}
}


void
BMenu::_Open(BMenuItem* item)
{
	BMenu* menu = item != NULL ? item->Submenu() : NULL;
	// One submenu is open at a time: the caller has to close the present one before another can
	// open.
	if (menu == NULL || fSubmenuWindow != NULL || Window() == NULL)
		return;

	// The window is placed by the submenu's bounds, which are out of date if items were added
	// while it was off screen.
	menu->_Layout();
	BRect itemFrame = item->Frame();
	BRect size = menu->Bounds();
	BPoint where = ConvertToScreen(
		BPoint(itemFrame.left, itemFrame.bottom + 1));
	// Keep the menu on the screen: shift it left, or open it above the item.
	// One that fits neither way opens where there is more room, and its
	// window scrolls it from there to the screen's edge.
	BRect screen = BPrivate::Display::Default().ScreenFrame();
	// On a screen ending at 799, a menu 200 wide that would start at 700 moves to 599. One wider
	// than the screen starts at its left edge.
	if (where.x + size.Width() > screen.right)
		where.x = std::max(screen.left, screen.right - size.Width());
	if (where.y + size.Height() > screen.bottom) {
		BPoint top = ConvertToScreen(BPoint(itemFrame.left, itemFrame.top));
		// Above the item the menu ends one pixel short of it: with the item's top at 500 and a
		// height of 300 it runs from 199 to 499.
		if (top.y - 1 - size.Height() >= screen.top)
			where.y = top.y - 1 - size.Height();
		else if (top.y - screen.top > screen.bottom - where.y)
			where.y = screen.top;
	}

	// Set before the menu gets its window, since after that it runs on that window's thread.
	menu->fBarMessenger = BMessenger(this);
	// A nested menu passes on the root it was given itself, so items at any depth reach the window
	// the first menu was opened from.
	menu->fRootWindow = _DefaultTarget();
	BPrivate::MenuWindow* window =
		new BPrivate::MenuWindow(BRect(where.x, where.y, where.x + size.Width(),
									 where.y + size.Height()),
			menu);
	fSubmenuMessenger = BMessenger(menu, window);
	fSubmenuWindow = window;
	BPrivate::MenuTracker::Watch(this);
	window->Show();
}


void
BMenu::_CloseSubmenu()
{
	if (fSubmenuWindow == NULL)
		return;
	BPrivate::MenuWindow* window = static_cast<BPrivate::MenuWindow*>(
		fSubmenuWindow);
	BMessenger messenger = fSubmenuMessenger;
	// Cleared before the lock is waited for, so a second call finds no submenu and returns.
	fSubmenuWindow = NULL;
	fSubmenuMessenger = BMessenger();
	BPrivate::MenuTracker::Unwatch(this);

	// The lock is taken through the messenger: the window may have gone
	// on its own, and then nothing of it is touched.
	BMenu* menu = NULL;
	if (messenger.LockTarget()) {
		// The menu is taken out before the window quits, as a window deletes the views still
		// attached to it, and this one belongs to its item.
		menu = window->DetachMenu();
		if (menu != NULL) {
			menu->fBarMessenger = BMessenger();
			menu->fRootWindow = BMessenger();
		}
		window->Quit();
	}
	// _ItemMarked left the label alone while the menu was open; with the window gone it is brought
	// up to date here, on the thread of the closing menu.
	if (menu != NULL)
		menu->_UpdateLabelFromMarked();
}


BMessenger
BMenu::_DefaultTarget() const
{
	// A menu window goes away when its menu closes and is no lasting target, so the root window
	// noted by _Open is given instead.
	if (fSuperitem != NULL && Window() != NULL
		&& dynamic_cast<BPrivate::MenuWindow*>(Window()) != NULL)
		return fRootWindow;
	if (Window() != NULL)
		return BMessenger(Window());
	// A closed submenu (a shortcut chose the item): the bar's window.
	for (BMenu* menu = Supermenu(); menu != NULL; menu = menu->Supermenu()) {
		// The nearest menu above that is in a window decides; if it is an open submenu itself, it
		// answers with its own root.
		if (menu->Window() != NULL)
			return menu->_DefaultTarget();
	}
	return BMessenger();
}


bool
BMenu::_IsSelectable(BMenuItem* item) const
{
	// A separator cannot be chosen even when it is enabled.
	return item != NULL && item->IsEnabled()
		&& dynamic_cast<BSeparatorItem*>(item) == NULL;
}


void
BMenu::_UpdateLabelFromMarked()
{
	if (!fLabelFromMarked || fSuperitem == NULL)
		return;
	BMenuItem* marked = FindMarked();
	// Without a mark, or when the marked item has no label, the superitem shows the menu's own
	// name.
	fSuperitem->SetLabel(
		marked != NULL && marked->Label() != NULL ? marked->Label() : Name());
}


void
BMenu::_ClearSelection()
{
	_Select(NULL);
}


void
BMenu::_TrackRelease(BPoint screenWhere)
{
	BPoint where = ConvertFromScreen(screenWhere);
	BPrivate::MenuWindow* window = _OwnWindow();
	// Both tests are needed: the bounds of a menu taller than its window reach beyond the window's
	// frame, so a point can be inside one and outside the other.
	if (!Bounds().Contains(where)
		|| (window != NULL && !window->Frame().Contains(screenWhere))) {
		// Released outside every menu: nothing is chosen.
		BMessage close(BPrivate::kMsgCloseMenus);
		close.AddPointer("menu", this);
		fBarMessenger.SendMessage(&close);
		return;
	}
	// Over an arrow strip the menu stays open.
	BMenuItem* item = _ShownItemAt(where);
	if (_IsSelectable(item))
		_Invoke(item);
}


void
BMenu::_TrackMove(BPoint screenWhere)
{
	BPoint where = ConvertFromScreen(screenWhere);
	// Moving off the menu only clears the highlight; it takes a release there to close the menus.
	BMenuItem* item = Bounds().Contains(where) ? _ShownItemAt(where) : NULL;
	_Select(_IsSelectable(item) ? item : NULL);
}
