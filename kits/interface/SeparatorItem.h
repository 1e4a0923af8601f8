/*
 * A menu item that serves as a dividing line and ignores SetEnabled, so it stays disabled.
 */
#ifndef _SEPARATOR_ITEM_H
#define _SEPARATOR_ITEM_H

#include <MenuItem.h>

class BSeparatorItem : public BMenuItem {
public:
							BSeparatorItem();
	virtual					~BSeparatorItem();

	virtual	void			SetEnabled(bool enable);

protected:
	virtual	void			GetContentSize(float* width, float* height);
	virtual	void			Draw();
};

#endif
