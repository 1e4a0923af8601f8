#ifndef _MENU_FIELD_H
#define _MENU_FIELD_H

#include <Menu.h>
#include <View.h>

class BMenuBar;

// A label and a menu: clicking the field opens its menu as the menu bar
// opens a submenu; with label-from-marked the field shows the marked item.
class BMenuField : public BView {
public:
							BMenuField(BRect frame, const char* name,
								const char* label, BMenu* menu,
								uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
								uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual					~BMenuField();

	virtual	void			AttachedToWindow();
	virtual	void			Draw(BRect updateRect);

			BMenu*			Menu() const;
			BMenuBar*		MenuBar() const;
			BMenuItem*		MenuItem() const;
	virtual	void			SetLabel(const char* label);
			const char*		Label() const;
	virtual	void			SetDivider(float position);
			float			Divider() const;

private:
			char*			fLabel;
			BMenu*			fMenu;
			BMenuBar*		fMenuBar;
			float			fDivider;
};

#endif
