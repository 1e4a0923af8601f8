#ifndef _LIST_VIEW_H
#define _LIST_VIEW_H

#include <Invoker.h>
#include <ListItem.h>
#include <View.h>

#include "ScrollTarget.h"

#include <vector>

enum list_view_type {
	B_SINGLE_SELECTION_LIST,
	B_MULTIPLE_SELECTION_LIST
};

class BMessage;

// Rows of items, top to bottom. A click selects (Shift extends, Command
// or Control toggles, in a multiple-selection list), a double click or
// Enter invokes the selection, the arrow keys, Home, End, Page Up and
// Page Down move it. The items belong to the caller.
//
// The view's bounds stay at the origin: ScrollTo moves the rows within
// them, and ItemFrame and IndexOf(BPoint) are in the view's coordinates
// as it shows them now.
class BListView : public BView, public BInvoker, public BPrivate::ScrollTarget {
public:
	BListView(BRect frame, const char* name,
		list_view_type type = B_SINGLE_SELECTION_LIST,
		uint32 resizingMode = B_FOLLOW_LEFT_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	virtual					~BListView();

	virtual	void			AttachedToWindow();
	virtual	void			FrameResized(float newWidth, float newHeight);
	virtual	void			Draw(BRect updateRect);
	virtual	void			MessageReceived(BMessage* message);
	virtual	void			MouseDown(BPoint where);
	virtual	void			MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);
	virtual	void			KeyDown(const char* bytes, int32 numBytes);
	virtual	void			MakeFocus(bool focus = true);

	virtual	void			ScrollTo(BPoint where);
			void			ScrollTo(float x, float y)
			{
				ScrollTo(BPoint(x, y));
			}
	virtual	BPoint			ScrollPosition() const;
	virtual	void			TargetedByScrollView(BScrollView* scrollView);

	virtual	bool			AddItem(BListItem* item);
	virtual	bool			AddItem(BListItem* item, int32 atIndex);
	virtual	bool			RemoveItem(BListItem* item);
	virtual	BListItem*		RemoveItem(int32 index);
	virtual	bool			RemoveItems(int32 index, int32 count);

	// Sent when the selection changes; the invocation message is the
	// invoker's own.
	virtual	void			SetSelectionMessage(BMessage* message);
	virtual	void			SetInvocationMessage(BMessage* message);
			BMessage*		SelectionMessage() const;
			uint32			SelectionCommand() const;
			BMessage*		InvocationMessage() const;
			uint32			InvocationCommand() const;

	virtual	void			SetListType(list_view_type type);
			list_view_type	ListType() const;

			BListItem*		ItemAt(int32 index) const;
			// The row at a point of the view, -1 for none.
			int32			IndexOf(BPoint point) const;
			int32			IndexOf(BListItem* item) const;
			BListItem*		FirstItem() const;
			BListItem*		LastItem() const;
			bool			HasItem(BListItem* item) const;
			int32			CountItems() const;
	virtual	void			MakeEmpty();
			bool			IsEmpty() const;

			void			InvalidateItem(int32 index);
			void			ScrollToSelection();

			void			Select(int32 index, bool extend = false);
			void			Select(int32 from, int32 to, bool extend = false);
			bool			IsItemSelected(int32 index) const;
			// The index'th selected row from the top, -1 past the last.
			int32			CurrentSelection(int32 index = 0) const;

			// The message with "when", "source" and an "index" for every
			// selected row.
			virtual status_t Invoke(BMessage* message = NULL);

			void			DeselectAll();
			void			DeselectExcept(int32 exceptFrom, int32 exceptTo);
			void			Deselect(int32 index);

	virtual	void			SelectionChanged();

			bool			SwapItems(int32 a, int32 b);
			bool			MoveItem(int32 from, int32 to);
			bool			ReplaceItem(int32 index, BListItem* item);

			BRect			ItemFrame(int32 index) const;

		protected:
			// The pointer moved with the button held after a press on a row; true
			// when the view took it as the start of a drag, and the selection no
			// longer follows the pointer.
			virtual bool InitiateDrag(BPoint point, int32 index,
				bool wasSelected);

		private:
			void			_UpdateItem(BListItem* item);
			void			_RecalcTops(int32 from);
			float			_ContentHeight() const;
			// Selects or deselects without the message; true when
			// anything changed.
			bool			_SetSelected(int32 index, bool selected);
			bool			_DeselectAllBut(int32 from, int32 to);
			void			_SelectionChanged();
			void			_FixupScrollBar();
			void			_ScrollToItem(int32 index);
			// Keys and clicks move the selection to index.
			void			_MoveSelection(int32 index, bool extend);
			int32			_PageRows() const;

			std::vector<BListItem*> fItems;
			// Each row's top in the list's own coordinates.
			std::vector<float> fTops;
			list_view_type	fListType;
			BMessage*		fSelectMessage;
			BPoint			fScroll;
			// Where Shift-extending starts and the keys move from.
			int32			fAnchor;
			int32			fLastSelected;

			struct Track {
				BPoint		where;
				int32		index;
				bool		wasSelected;
				bool		active;
				bool		tried;
			};
			Track			fTrack;
};

#endif
