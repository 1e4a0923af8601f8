/*
 * Shows the playlist's rows, makes removals and moves at once, and posts each to the window as a
 * request. A drag starts in InitiateDrag, which sets fDragFrom; MouseMoved keeps fDropAt at the
 * gap nearest the pointer, Draw marks that gap with a line, and MouseUp turns it into a row index.
 * Both fields are -1 while no row is dragged.
 */
#include "windows/PlaylistView.h"

#include "windows/PlaylistMessages.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>


PlaylistView::PlaylistView(BRect frame)
	:
	BListView(frame, "playlist", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL),
	fDragFrom(-1),
	fDropAt(-1)
{
	// BListView adds the row to this message as "index", which the playlist window reads.
	SetInvocationMessage(new BMessage(kMsgPlaySong));
}


PlaylistView::~PlaylistView()
{
	// BListView does not delete its items. Going from the end keeps the remaining indexes valid.
	for (int32 i = CountItems() - 1; i >= 0; i--)
		delete RemoveItem(i);
}


void
PlaylistView::Draw(BRect updateRect)
{
	BListView::Draw(updateRect);
	if (fDragFrom < 0 || fDropAt < 0)
		return;
	// The line between the rows where the dragged one would go.
	float y = fDropAt < CountItems() ? ItemFrame(fDropAt).top
									 : ItemFrame(CountItems() - 1).bottom;
	SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
	FillRect(BRect(Bounds().left, y - 1, Bounds().right, y));
}


void
PlaylistView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_DELETE || bytes[0] == B_BACKSPACE)) {
		int32 index = CurrentSelection();
		if (index < 0 || Window() == NULL)
			return;
		delete RemoveItem(index);
		// The next row takes the selection, so that Delete goes on.
		Select(std::min(index, CountItems() - 1));
		ScrollToSelection();
		BMessage remove(kMsgRemoveSong);
		remove.AddInt32("index", index);
		Window()->PostMessage(&remove);
		return;
	}
	BListView::KeyDown(bytes, numBytes);
}


void
PlaylistView::MouseMoved(BPoint where, uint32 transit,
	const BMessage* dragMessage)
{
	if (fDragFrom < 0) {
		BListView::MouseMoved(where, transit, dragMessage);
		return;
	}
	// Past an edge the list scrolls, a row at a time.
	BRect bounds = Bounds();
	if (CountItems() > 0) {
		float row = ItemFrame(0).Height() + 1;
		if (where.y < bounds.top)
			ScrollTo(BPoint(0, ScrollPosition().y - row));
		else if (where.y > bounds.bottom)
			ScrollTo(BPoint(0, ScrollPosition().y + row));
	}
	int32 at = InsertionIndex(where);
	if (at != fDropAt) {
		// Called on both sides of the change: first to wipe the old line, then to draw the new
		// one.
		_InvalidateInsertion();
		fDropAt = at;
		_InvalidateInsertion();
	}
}


void
PlaylistView::MouseUp(BPoint where)
{
	if (fDragFrom < 0) {
		BListView::MouseUp(where);
		return;
	}
	// fDropAt counts gaps with the dragged row still in place. From row 1, gap 4 becomes row 3,
	// while gaps 1 and 2 both become row 1, which is no move.
	int32 from = fDragFrom;
	// Taken out first, the rows below it move up.
	int32 to = fDropAt > from ? fDropAt - 1 : fDropAt;
	// Must come before the reset, as it does nothing once fDropAt is negative.
	_InvalidateInsertion();
	fDragFrom = fDropAt = -1;
	if (to < 0 || to == from || to >= CountItems())
		return;
	MoveItem(from, to);
	Select(to);
	if (Window() != NULL) {
		BMessage move(kMsgMoveSong);
		move.AddInt32("from", from);
		move.AddInt32("to", to);
		Window()->PostMessage(&move);
	}
}


int32
PlaylistView::InsertionIndex(BPoint where) const
{
	if (CountItems() == 0)
		return 0;
	int32 index = IndexOf(where);
	// No row at this point: it lies above the first one or in the space below the last.
	if (index < 0)
		return where.y < ItemFrame(0).top ? 0 : CountItems();
	BRect frame = ItemFrame(index);
	// The lower half of a row means the gap after it, so the result runs from 0 to CountItems().
	return where.y > (frame.top + frame.bottom) / 2 ? index + 1 : index;
}


bool
PlaylistView::InitiateDrag(BPoint point, int32 index, bool wasSelected)
{
	if (!IsItemSelected(index))
		Select(index);
	fDragFrom = index;
	fDropAt = index;
	_InvalidateInsertion();
	return true;
}


void
PlaylistView::_InvalidateInsertion()
{
	if (fDropAt < 0 || CountItems() == 0 || Window() == NULL)
		return;
	float y = fDropAt < CountItems() ? ItemFrame(fDropAt).top
									 : ItemFrame(CountItems() - 1).bottom;
	// The line covers y - 1 to y; one pixel more on either side is redrawn with it.
	Invalidate(BRect(Bounds().left, y - 2, Bounds().right, y + 1));
}
