#ifndef _MENU_H
#define _MENU_H

#include <InterfaceDefs.h>
#include <Messenger.h>
#include <View.h>

#include <vector>

enum menu_layout {
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN,
	B_ITEMS_IN_MATRIX
};


class BMenuItem;
class BMenuBar;
class BMessenger;
class BWindow;

namespace BPrivate {
class MenuWindow;
}	// namespace BPrivate

// A menu lays its items out in a column (or a row, for a menu bar). A
// submenu is shown in a window of its own only while it is open; while
// closed it has no window, so locking its looper fails.
class BMenu : public BView {
public:
							BMenu(const char* name,
								menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual					~BMenu();

	virtual	void			AttachedToWindow();
	virtual	void			DetachedFromWindow();
	virtual	void			Draw(BRect updateRect);
	virtual	void			MouseDown(BPoint where);
	virtual	void			MouseUp(BPoint where);
	virtual	void			MouseMoved(BPoint where, uint32 transit,
								const BMessage* dragMessage);
	virtual	void			MessageReceived(BMessage* message);

			bool			AddItem(BMenuItem* item);
			bool			AddItem(BMenuItem* item, int32 index);
			bool			AddItem(BMenu* menu);
			bool			AddItem(BMenu* menu, int32 index);
			bool			AddSeparatorItem();
			bool			RemoveItem(BMenuItem* item);
			BMenuItem*		RemoveItem(int32 index);
			bool			RemoveItems(int32 index, int32 count,
								bool deleteItems = false);

			BMenuItem*		ItemAt(int32 index) const;
			BMenu*			SubmenuAt(int32 index) const;
			int32			CountItems() const;
			int32			IndexOf(BMenuItem* item) const;
			BMenuItem*		FindItem(uint32 command) const;
			BMenuItem*		FindItem(const char* name) const;
			BMenuItem*		FindMarked();

	virtual	status_t		SetTargetForItems(BHandler* target);
	virtual	status_t		SetTargetForItems(BMessenger messenger);
	virtual	void			SetEnabled(bool enable);
	virtual	void			SetRadioMode(bool on);
			void			SetLabelFromMarked(bool on);
			bool			IsLabelFromMarked();
			bool			IsEnabled() const;
			bool			IsRadioMode() const;

			BMenuItem*		Superitem() const;
			BMenu*			Supermenu() const;

protected:
							BMenu(BRect frame, const char* name,
								uint32 resizingMode, uint32 flags,
								menu_layout layout, bool resizeToFit);

			menu_layout		Layout() const;

	// Layer's own, for the menu system.
			void			_Layout();
			// After items change: laid out now when on screen, else when
			// next shown or measured.
			void			_ItemsChanged();
			void			_LayoutIfPending();
			void			_ItemMarked(BMenuItem* item);
			BMenuItem*		_ItemAt(BPoint where) const;
			// The item at where unless its window shows something else
			// there: an arrow strip, or nothing.
			BMenuItem*		_ShownItemAt(BPoint where) const;
			// The window of its own the menu is open in, or NULL.
			BPrivate::MenuWindow* _OwnWindow() const;
			void			_Select(BMenuItem* item);
			void			_Invoke(BMenuItem* item);
			void			_Open(BMenuItem* item);
			void			_CloseSubmenu();
			// Where an item without a target sends its message: the window
			// of the menu bar the menu was opened from.
			BMessenger		_DefaultTarget() const;
			bool			_IsSelectable(BMenuItem* item) const;
			void			_UpdateLabelFromMarked();
			void			_ClearSelection();
			// The submenu's side of tracking that the bar forwards.
			void			_TrackRelease(BPoint screenWhere);
			void			_TrackMove(BPoint screenWhere);

private:
	friend class BMenuItem;
	friend class BMenuBar;
	friend class BPrivate::MenuWindow;

			std::vector<BMenuItem*> fItems;
			menu_layout		fLayout;
			bool			fResizeToFit;
			bool			fRadioMode;
			bool			fLabelFromMarked;
			bool			fEnabled;
			BMenuItem*		fSuperitem;
			BMenuItem*		fSelected;
			BWindow*		fSubmenuWindow;
			// The open submenu, addressed by messages only: it runs on the
			// thread of its own window.
			BMessenger		fSubmenuMessenger;
			// Set while this menu is open in a window of its own.
			BMessenger		fBarMessenger;
			BMessenger		fRootWindow;
			bool			fLayoutPending;
};

#endif
