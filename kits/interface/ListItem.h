#ifndef _LIST_ITEM_H
#define _LIST_ITEM_H

#include <Rect.h>

class BFont;
class BView;

// One row of a BListView: its size, selection and whether it may be
// selected. What it shows is up to DrawItem.
class BListItem {
public:
							BListItem(uint32 outlineLevel = 0,
								bool expanded = true);
	virtual					~BListItem();

			float			Height() const;
			float			Width() const;
			bool			IsSelected() const;
			void			Select();
			void			Deselect();

	virtual	void			SetEnabled(bool enabled);
			bool			IsEnabled() const;

			void			SetHeight(float height);
			void			SetWidth(float width);
	// The list asks for every row to be drawn in its frame; complete asks
	// for the background as well as what is on it.
	virtual	void			DrawItem(BView* owner, BRect frame,
								bool complete = false) = 0;
	// Sizes the item for the owner's font, when it joins a list.
	virtual	void			Update(BView* owner, const BFont* font);

			bool			IsExpanded() const;
			void			SetExpanded(bool expanded);
			uint32			OutlineLevel() const;

private:
			float			fWidth;
			float			fHeight;
			uint32			fLevel;
			bool			fSelected;
			bool			fEnabled;
			bool			fExpanded;
};

// The platform's header holds the text item as well.
#include <StringItem.h>

#endif
