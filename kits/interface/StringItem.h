#ifndef _STRING_ITEM_H
#define _STRING_ITEM_H

#include <ListItem.h>

// A row of one line of text, cut with "…" where the list is too narrow.
class BStringItem : public BListItem {
public:
							BStringItem(const char* text,
								uint32 outlineLevel = 0, bool expanded = true);
	virtual					~BStringItem();

	virtual	void			DrawItem(BView* owner, BRect frame,
								bool complete = false);
	virtual	void			SetText(const char* text);
			const char*		Text() const;
	virtual	void			Update(BView* owner, const BFont* font);

protected:
	// From the top of the row to the text's baseline.
			float			BaselineOffset() const;

private:
			char*			fText;
			float			fBaselineOffset;
};

#endif
