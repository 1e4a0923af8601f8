#ifndef _MENU_BAR_H
#define _MENU_BAR_H

#include <Menu.h>

// Items in a row. A click opens an item's submenu in a window of its own
// below the item; choosing, or a click elsewhere, closes the menus, and the
// bar calls Highlight(false) on the item it had highlighted.
class BMenuBar : public BMenu {
public:
							BMenuBar(BRect frame, const char* title,
								uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
								menu_layout layout = B_ITEMS_IN_ROW,
								bool resizeToFit = true);
	virtual					~BMenuBar();

	virtual	void			AttachedToWindow();
	virtual	void			Draw(BRect updateRect);
	virtual	void			DetachedFromWindow();
	virtual	void			MessageReceived(BMessage* message);
	virtual	void			MouseDown(BPoint where);
	virtual	void			MouseUp(BPoint where);
	virtual	void			MouseMoved(BPoint where, uint32 transit,
								const BMessage* dragMessage);

	// Layer's own: closes every open menu of this bar.
			void			_CloseMenus();

private:
	friend class BMenu;
	friend class BMenuField;

			BMenuItem*		_HitItem(BPoint where) const;
			void			_ChooseFromOutside(BMenuItem* item);
			void			_SwitchTo(BMenuItem* item);

			BMenuItem*		fPressedItem;
			bool			fButtonHeld;
			// A menu field's bar draws as a pop-up button and does not
			// become its window's key menu bar.
			bool			fFieldBar;
};

#endif
