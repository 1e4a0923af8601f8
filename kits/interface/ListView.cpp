/*
 * Shows a scrolling column of rows and turns mouse and key input into a selection that it reports
 * by message. fItems and fTops run in parallel, and edits to the rows are followed by _RecalcTops
 * so that hit tests, frames and the content height agree. Selecting and deselecting go down to
 * _SetSelected, which flips and repaints one row; the public callers then report once through
 * _SelectionChanged. Scrolling is only the offset fScroll, subtracted when a frame is computed and
 * added back when a point is looked up.
 */
#include <ListView.h>

#include <AppDefs.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Window.h>

#include <algorithm>
#include <math.h>

// The pointer must move this far with the button held before a press
// becomes a drag.
static const float kDragDistance = 4;
// Lines a notch of the wheel scrolls.
static const float kWheelLines = 3;


BListView::BListView(BRect frame, const char* name, list_view_type type,
	uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	fListType(type),
	fSelectMessage(NULL),
	fScroll(0, 0),
	fAnchor(-1),
	fLastSelected(-1),
	fTrack{BPoint(), -1, false, false, false}
{
	SetViewColor(ui_color(B_LIST_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
}


BListView::~BListView()
{
	delete fSelectMessage;
}


void
BListView::AttachedToWindow()
{
	BView::AttachedToWindow();
	// Items added before there was a window have not been measured yet, so all are sized now. The
	// tops depend on those heights and the scroll bar on the tops, hence the order.
	for (BListItem* item : fItems)
		_UpdateItem(item);
	_RecalcTops(0);
	_FixupScrollBar();
}


void
BListView::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	_FixupScrollBar();
	// Taller than what is left below: the rows come down to fill it.
	ScrollTo(fScroll);
	// ScrollTo returns early when the position still holds, so the repaint is asked for here as
	// well.
	Invalidate();
}


void
BListView::Draw(BRect updateRect)
{
	rgb_color high = HighColor();
	// IndexOf finds the first row to draw by binary search, and the loop stops at the first one
	// that starts below updateRect. An update that begins under the last row draws nothing.
	int32 first = IndexOf(BPoint(0, std::max(updateRect.top, 0.0f)));
	if (first < 0)
		return;
	for (int32 i = first; i < CountItems(); i++) {
		BRect frame = ItemFrame(i);
		if (frame.top > updateRect.bottom)
			break;
		fItems[i]->DrawItem(this, frame, true);
	}
	// Items may change the colours while they draw, so both are put back.
	SetHighColor(high);
	SetLowColor(ViewColor());
}


void
BListView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		float delta = 0;
		message->FindFloat("be:wheel_delta_y", &delta);
		float line = CountItems() > 0 ? fItems[0]->Height() : 16;
		// With rows 15 high, a delta of 1 scrolls by 1 * 3 * 15 = 45, which ScrollTo then keeps
		// within the content.
		ScrollTo(BPoint(fScroll.x, fScroll.y + delta * kWheelLines * line));
		return;
	}
	BView::MessageReceived(message);
}


void
BListView::MouseDown(BPoint where)
{
	if (!IsFocus())
		MakeFocus(true);
	int32 clicks = 1;
	if (Window() != NULL && Window()->CurrentMessage() != NULL)
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);

	// An earlier press is forgotten first, so the returns below leave nothing for MouseMoved and
	// MouseUp to follow.
	fTrack.active = false;
	int32 index = IndexOf(where);
	if (index < 0) {
		// Below the last row: nothing is chosen.
		DeselectAll();
		return;
	}
	if (!fItems[index]->IsEnabled())
		return;
	bool wasSelected = fItems[index]->IsSelected();
	// A double click invokes only on the row chosen last and still selected; a second quick click
	// on a different row does not.
	if (clicks >= 2 && wasSelected && index == fLastSelected) {
		Invoke();
		return;
	}

	uint32 held = modifiers();
	if (fListType == B_MULTIPLE_SELECTION_LIST && (held & B_SHIFT_KEY) != 0
		&& fAnchor >= 0) {
		// Select moves fAnchor to the top of the range, so it is saved and put back. With the
		// anchor at 5, a Shift click on 2 selects 2 to 5; a later one on 8 then selects 5 to 8,
		// not 2 to 8.
		int32 anchor = fAnchor;
		Select(std::min(anchor, index), std::max(anchor, index));
		fAnchor = anchor;
		fLastSelected = index;
	} else if (fListType == B_MULTIPLE_SELECTION_LIST
		&& (held & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0) {
		// Deselect leaves fAnchor and fLastSelected as they were, while Select moves both to this
		// row.
		if (wasSelected)
			Deselect(index);
		else
			Select(index, true);
	} else if (!wasSelected) {
		Select(index);
	} else {
		// A press on the selection may start dragging all of it; a plain
		// click narrows it to this row when the button comes up.
		fAnchor = fLastSelected = index;
	}
	fTrack = Track{where, index, wasSelected, true, false};
}


void
BListView::MouseUp(BPoint where)
{
	if (!fTrack.active)
		return;
	fTrack.active = false;
	// Only a plain click on a row that was already selected narrows the selection. Once a drag was
	// tried, or with a modifier held, the selection made by the press stands.
	if (!fTrack.tried && fTrack.wasSelected
		&& (modifiers() & (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY)) == 0)
		Select(fTrack.index);
}


void
BListView::MouseMoved(BPoint where, uint32 transit, const BMessage*)
{
	if (!fTrack.active)
		return;
	int32 buttons = 0;
	if (Window() != NULL && Window()->CurrentMessage() != NULL)
		Window()->CurrentMessage()->FindInt32("buttons", &buttons);
	// No button is reported any more, so the press is over even though MouseUp has not ended it.
	if (buttons == 0) {
		fTrack.active = false;
		return;
	}
	if (!fTrack.tried) {
		// Both distances must stay under 4 to keep waiting: 3 across and 3 down is no drag yet, 4
		// in one direction is.
		if (fabsf(where.x - fTrack.where.x) < kDragDistance
			&& fabsf(where.y - fTrack.where.y) < kDragDistance)
			return;
		// Set before the hook runs, so InitiateDrag is asked once per press. It gets the point of
		// the press, not the pointer's present one.
		fTrack.tried = true;
		if (InitiateDrag(fTrack.where, fTrack.index, fTrack.wasSelected)) {
			fTrack.active = false;
			return;
		}
	}
	// Not dragged: in a single-selection list the selection follows the
	// pointer, the list scrolling when it leaves the rows.
	if (fListType != B_SINGLE_SELECTION_LIST || CountItems() == 0)
		return;
	int32 index = IndexOf(where);
	// A pointer above a scrolled view still finds the row hidden there. Only beyond all the rows
	// does the first or last one stand in.
	if (index < 0)
		index = where.y < 0 ? 0 : CountItems() - 1;
	index = std::clamp<int32>(index, 0, CountItems() - 1);
	if (index != CurrentSelection() && fItems[index]->IsEnabled()) {
		Select(index);
		_ScrollToItem(index);
	}
}


void
BListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	int32 count = CountItems();
	// The keys move from the row chosen last if it is still selected, otherwise from the topmost
	// selected one. After extending from 2 down to 5 that is 5, so Down goes on to 6.
	int32 current = fLastSelected >= 0 && fLastSelected < count
			&& fItems[fLastSelected]->IsSelected()
		? fLastSelected
		: CurrentSelection();
	bool extend = (modifiers() & B_SHIFT_KEY) != 0;
	switch (bytes[0]) {
		case B_UP_ARROW:
			// With nothing selected, Up and Down pick row 0 instead of moving.
			if (count > 0)
				_MoveSelection(current < 0 ? 0 : current - 1, extend);
			break;
		case B_DOWN_ARROW:
			if (count > 0)
				_MoveSelection(current < 0 ? 0 : current + 1, extend);
			break;
		case B_HOME:
			if (count > 0)
				_MoveSelection(0, extend);
			break;
		case B_END:
			if (count > 0)
				_MoveSelection(count - 1, extend);
			break;
		case B_PAGE_UP:
			// The target may lie past either end of the list; _MoveSelection clamps it.
			if (count > 0)
				_MoveSelection(std::max<int32>(current, 0) - _PageRows(),
					extend);
			break;
		case B_PAGE_DOWN:
			if (count > 0)
				_MoveSelection(std::max<int32>(current, 0) + _PageRows(),
					extend);
			break;
		case B_RETURN:
		case B_SPACE:
			if (CurrentSelection() >= 0)
				Invoke();
			break;
		default:
			BView::KeyDown(bytes, numBytes);
			break;
	}
}


void
BListView::MakeFocus(bool focus)
{
	if (focus == IsFocus())
		return;
	BView::MakeFocus(focus);
	// A scroll view's frame shows where the keys go.
	if (Parent() != NULL && dynamic_cast<BScrollView*>(Parent()) != NULL)
		Parent()->Invalidate();
}


void
BListView::ScrollTo(BPoint where)
{
	// Bounds are inclusive, so 99 high means 100 pixels visible. Ten rows of 20 then scroll to 200
	// - 100 = 100 at most, and content shorter than the view stays at 0.
	float visible = Bounds().Height() + 1;
	float maxY = std::max(0.0f, _ContentHeight() - visible);
	where.y = std::clamp(floorf(where.y), 0.0f, maxY);
	where.x = std::max(0.0f, floorf(where.x));
	if (where == fScroll)
		return;
	// Stored before the bars are told, so that a bar answering SetValue with another ScrollTo
	// finds the position already reached and the calls end there.
	fScroll = where;
	if (Window() != NULL)
		Invalidate();
	if (BScrollBar* bar = ScrollBar(B_VERTICAL))
		bar->SetValue(fScroll.y);
	if (BScrollBar* bar = ScrollBar(B_HORIZONTAL))
		bar->SetValue(fScroll.x);
}


BPoint
BListView::ScrollPosition() const
{
	return fScroll;
}


void
BListView::TargetedByScrollView(BScrollView*)
{
	_FixupScrollBar();
}


bool
BListView::AddItem(BListItem* item)
{
	return AddItem(item, CountItems());
}


bool
BListView::AddItem(BListItem* item, int32 atIndex)
{
	if (item == NULL || atIndex < 0 || atIndex > CountItems())
		return false;
	// Without a window the item keeps the height it has until AttachedToWindow measures it.
	if (Window() != NULL)
		_UpdateItem(item);
	// Both or neither, when memory runs out.
	fTops.insert(fTops.begin() + atIndex, 0.0f);
	try {
		fItems.insert(fItems.begin() + atIndex, item);
	} catch (...) {
		fTops.erase(fTops.begin() + atIndex);
		throw;
	}
	_RecalcTops(atIndex);
	// Indices at or after the new row move along with their rows: inserting at 2 turns an anchor
	// of 3 into 4 and leaves 1 alone. The -1 for no row is below every valid index and stays.
	if (fAnchor >= atIndex)
		fAnchor++;
	if (fLastSelected >= atIndex)
		fLastSelected++;
	if (fTrack.index >= atIndex)
		fTrack.index++;
	_FixupScrollBar();
	// The rows from here down moved.
	if (Window() != NULL) {
		BRect frame = ItemFrame(atIndex);
		if (frame.top <= Bounds().bottom)
			Invalidate(BRect(Bounds().left, frame.top, Bounds().right,
				Bounds().bottom));
	}
	// An item may arrive already selected. In a single-selection list it then replaces the earlier
	// selection.
	if (item->IsSelected()) {
		if (fListType == B_SINGLE_SELECTION_LIST)
			_DeselectAllBut(atIndex, atIndex);
		_SelectionChanged();
	}
	return true;
}


bool
BListView::RemoveItem(BListItem* item)
{
	int32 index = IndexOf(item);
	return index >= 0 && RemoveItem(index) != NULL;
}


BListItem*
BListView::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return NULL;
	BListItem* item = fItems[index];
	// Taken while the row is still in the list, because ItemFrame looks it up by index.
	BRect frame = ItemFrame(index);
	fItems.erase(fItems.begin() + index);
	fTops.erase(fTops.begin() + index);
	_RecalcTops(index);
	// Removing row 3 turns 3 into -1, 5 into 4, and leaves 2 alone.
	auto shift = [index](int32& at) {
		if (at == index)
			at = -1;
		else if (at > index)
			at--;
	};
	shift(fAnchor);
	shift(fLastSelected);
	shift(fTrack.index);
	// A press whose row is gone ends here, so MouseUp cannot select another row in its place.
	if (fTrack.index < 0)
		fTrack.active = false;
	_FixupScrollBar();
	// The content may now end above the scroll position; ScrollTo clamps it to the new end.
	ScrollTo(fScroll);
	if (Window() != NULL && frame.top <= Bounds().bottom)
		Invalidate(BRect(Bounds().left, std::max(frame.top, 0.0f),
			Bounds().right, Bounds().bottom));
	// The item keeps its selected flag when it leaves, so it can still be asked here, and it
	// brings the flag along if it is added again.
	if (item->IsSelected())
		_SelectionChanged();
	return item;
}


bool
BListView::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	// The rows close up after each removal, so the same index is removed count times. Each
	// selected row among them reports a change of its own.
	for (int32 i = 0; i < count; i++)
		RemoveItem(index);
	return true;
}


void
BListView::SetSelectionMessage(BMessage* message)
{
	// The list owns this message. Setting the one it already holds must return early, or the
	// delete below would leave fSelectMessage dangling.
	if (message == fSelectMessage)
		return;
	delete fSelectMessage;
	fSelectMessage = message;
}


void
BListView::SetInvocationMessage(BMessage* message)
{
	SetMessage(message);
}


BMessage*
BListView::SelectionMessage() const
{
	return fSelectMessage;
}


uint32
BListView::SelectionCommand() const
{
	return fSelectMessage != NULL ? fSelectMessage->what : 0;
}


BMessage*
BListView::InvocationMessage() const
{
	return Message();
}


uint32
BListView::InvocationCommand() const
{
	return Command();
}


void
BListView::SetListType(list_view_type type)
{
	if (type == fListType)
		return;
	fListType = type;
	// Of several selected rows the topmost stays.
	if (type == B_SINGLE_SELECTION_LIST) {
		int32 keep = CurrentSelection();
		if (keep >= 0 && _DeselectAllBut(keep, keep))
			_SelectionChanged();
	}
}


list_view_type
BListView::ListType() const
{
	return fListType;
}


BListItem*
BListView::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return NULL;
	return fItems[index];
}


// Only the height of the point counts; one to the left or right of the rows still finds its row.
int32
BListView::IndexOf(BPoint point) const
{
	if (fItems.empty())
		return -1;
	float y = point.y + fScroll.y;
	if (y < 0)
		return -1;
	// The row is the one before the first top beyond y, which needs the tops in ascending order.
	// With tops 0, 20 and 40, y = 25 stops at index 2 and gives row 1, as does y = 20.
	auto after = std::upper_bound(fTops.begin(), fTops.end(), y);
	int32 index = (int32)(after - fTops.begin()) - 1;
	// Below all rows the search still ends at the last one, so its height decides whether the
	// point is on it.
	if (index < 0 || y >= fTops[index] + ceilf(fItems[index]->Height()))
		return -1;
	return index;
}


int32
BListView::IndexOf(BListItem* item) const
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	return found == fItems.end() ? -1 : (int32)(found - fItems.begin());
}


BListItem*
BListView::FirstItem() const
{
	return ItemAt(0);
}


BListItem*
BListView::LastItem() const
{
	return ItemAt(CountItems() - 1);
}


bool
BListView::HasItem(BListItem* item) const
{
	return IndexOf(item) >= 0;
}


int32
BListView::CountItems() const
{
	return (int32)fItems.size();
}


void
BListView::MakeEmpty()
{
	if (fItems.empty())
		return;
	// Asked before the rows go, as afterwards nothing tells whether a selection was lost.
	bool selected = CurrentSelection() >= 0;
	fItems.clear();
	fTops.clear();
	fAnchor = fLastSelected = -1;
	fTrack.active = false;
	fTrack.index = -1;
	_FixupScrollBar();
	ScrollTo(BPoint(0, 0));
	if (Window() != NULL)
		Invalidate();
	if (selected)
		_SelectionChanged();
}


bool
BListView::IsEmpty() const
{
	return fItems.empty();
}


void
BListView::InvalidateItem(int32 index)
{
	if (Window() == NULL || index < 0 || index >= CountItems())
		return;
	BRect frame = ItemFrame(index);
	if (frame.Intersects(Bounds()))
		Invalidate(frame);
}


void
BListView::ScrollToSelection()
{
	int32 index = CurrentSelection();
	if (index >= 0)
		_ScrollToItem(index);
}


void
BListView::Select(int32 index, bool extend)
{
	if (index < 0 || index >= CountItems())
		return;
	// Changes are gathered, so that clearing the old rows and selecting the new one is reported
	// once.
	bool changed = false;
	if (!extend || fListType == B_SINGLE_SELECTION_LIST)
		changed = _DeselectAllBut(index, index);
	changed |= _SetSelected(index, true);
	fAnchor = fLastSelected = index;
	if (changed)
		_SelectionChanged();
}


void
BListView::Select(int32 from, int32 to, bool extend)
{
	if (from > to)
		std::swap(from, to);
	// Cut to the rows there are: -2 to 3 in a list of three becomes 0 to 2. An empty list gives 0
	// to -1 and returns.
	from = std::max<int32>(from, 0);
	to = std::min<int32>(to, CountItems() - 1);
	if (from > to)
		return;
	if (fListType == B_SINGLE_SELECTION_LIST) {
		Select(to);
		return;
	}
	bool changed = false;
	// Selected rows inside the range are spared, so they are neither repainted nor counted as a
	// change.
	if (!extend)
		changed = _DeselectAllBut(from, to);
	for (int32 i = from; i <= to; i++)
		changed |= _SetSelected(i, true);
	fAnchor = from;
	fLastSelected = to;
	if (changed)
		_SelectionChanged();
}


bool
BListView::IsItemSelected(int32 index) const
{
	BListItem* item = ItemAt(index);
	return item != NULL && item->IsSelected();
}


int32
BListView::CurrentSelection(int32 index) const
{
	if (index < 0)
		return -1;
	for (int32 i = 0; i < CountItems(); i++) {
		// index counts down on selected rows only, since && stops before it on the others. With
		// rows 2, 5 and 7 selected, index 1 gives 5.
		if (fItems[i]->IsSelected() && index-- == 0)
			return i;
	}
	return -1;
}


status_t
BListView::Invoke(BMessage* message)
{
	if (message == NULL)
		message = Message();
	if (message == NULL)
		return B_BAD_VALUE;
	// The stored message is used again and again, so the fields go into a copy; on the original
	// the indices would pile up.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	for (int32 i = 0; i < CountItems(); i++) {
		if (fItems[i]->IsSelected())
			copy.AddInt32("index", i);
	}
	// Without a target of its own the list speaks to its window.
	BMessenger target = Messenger();
	if (!target.IsValid() && Window() != NULL)
		target = BMessenger(Window());
	if (!target.IsValid())
		return B_BAD_PORT_ID;
	return target.SendMessage(&copy);
}


void
BListView::DeselectAll()
{
	// No row lies in the range -1 to -1, so every selected row is cleared.
	if (_DeselectAllBut(-1, -1))
		_SelectionChanged();
}


void
BListView::DeselectExcept(int32 exceptFrom, int32 exceptTo)
{
	if (exceptFrom > exceptTo || exceptFrom < 0)
		return;
	if (_DeselectAllBut(exceptFrom, exceptTo))
		_SelectionChanged();
}


void
BListView::Deselect(int32 index)
{
	if (_SetSelected(index, false))
		_SelectionChanged();
}


void
BListView::SelectionChanged()
{
}


bool
BListView::SwapItems(int32 a, int32 b)
{
	if (ItemAt(a) == NULL || ItemAt(b) == NULL)
		return false;
	if (a == b)
		return true;
	std::swap(fItems[a], fItems[b]);
	_RecalcTops(std::min(a, b));
	InvalidateItem(a);
	InvalidateItem(b);
	// The anchor and the last row follow their items to the new places.
	for (int32* at : {&fAnchor, &fLastSelected}) {
		if (*at == a)
			*at = b;
		else if (*at == b)
			*at = a;
	}
	return true;
}


bool
BListView::MoveItem(int32 from, int32 to)
{
	if (ItemAt(from) == NULL || ItemAt(to) == NULL)
		return false;
	if (from == to)
		return true;
	BListItem* item = fItems[from];
	fItems.erase(fItems.begin() + from);
	// After the erase, inserting at to leaves the item at exactly that index in both directions:
	// moving 0 to 2 in A B C gives B C A.
	fItems.insert(fItems.begin() + to, item);
	int32 low = std::min(from, to);
	int32 high = std::max(from, to);
	_RecalcTops(low);
	// Indices between the two places shift by one to fill the gap: moving 1 to 4 turns 3 into 2,
	// moving 4 to 1 turns 3 into 4.
	for (int32* at : {&fAnchor, &fLastSelected, &fTrack.index}) {
		if (*at == from)
			*at = to;
		else if (from<to&& * at> from && *at <= to)
			(*at)--;
		else if (from > to && *at >= to && *at < from)
			(*at)++;
	}
	if (Window() != NULL) {
		// Rows outside this span keep their tops, because the heights within it add up to the
		// same, so no others need repainting.
		BRect top = ItemFrame(low);
		BRect bottom = ItemFrame(high);
		Invalidate(
			BRect(Bounds().left, top.top, Bounds().right, bottom.bottom));
	}
	return true;
}


// The replaced item is neither returned nor deleted; fetch it with ItemAt first if it is still
// needed.
bool
BListView::ReplaceItem(int32 index, BListItem* item)
{
	if (item == NULL || ItemAt(index) == NULL)
		return false;
	bool wasSelected = fItems[index]->IsSelected();
	fItems[index] = item;
	if (Window() != NULL)
		_UpdateItem(item);
	_RecalcTops(index);
	_FixupScrollBar();
	if (Window() != NULL)
		Invalidate();
	if (wasSelected != item->IsSelected())
		_SelectionChanged();
	return true;
}


BRect
BListView::ItemFrame(int32 index) const
{
	BListItem* item = ItemAt(index);
	// The invalid rectangle is what _ScrollToItem tests for.
	if (item == NULL)
		return BRect();
	float top = fTops[index] - fScroll.y;
	// The bottom edge is inclusive, hence the - 1: a row 20 high with its top at 40, scrolled by
	// 30, spans 10 to 29.
	return BRect(Bounds().left - fScroll.x, top, Bounds().right,
		top + ceilf(item->Height()) - 1);
}


bool
BListView::InitiateDrag(BPoint, int32, bool)
{
	return false;
}


void
BListView::_UpdateItem(BListItem* item)
{
	BFont font;
	GetFont(&font);
	item->Update(this, &font);
}


// Each top is the sum of the rounded heights above it: heights of 14.2 and 15 put the tops at 0,
// 15 and 30. The row before from must already have its right top.
void
BListView::_RecalcTops(int32 from)
{
	float top = from > 0 ? fTops[from - 1] + ceilf(fItems[from - 1]->Height())
						 : 0;
	for (size_t i = std::max<int32>(from, 0); i < fItems.size(); i++) {
		fTops[i] = top;
		top += ceilf(fItems[i]->Height());
	}
}


float
BListView::_ContentHeight() const
{
	if (fItems.empty())
		return 0;
	return fTops.back() + ceilf(fItems.back()->Height());
}


// The one place where the list flips a row's flag. A disabled row cannot be selected but can be
// deselected.
bool
BListView::_SetSelected(int32 index, bool selected)
{
	BListItem* item = ItemAt(index);
	if (item == NULL || item->IsSelected() == selected)
		return false;
	if (selected && !item->IsEnabled())
		return false;
	if (selected)
		item->Select();
	else
		item->Deselect();
	InvalidateItem(index);
	return true;
}


bool
BListView::_DeselectAllBut(int32 from, int32 to)
{
	bool changed = false;
	for (int32 i = 0; i < CountItems(); i++) {
		if ((i < from || i > to) && fItems[i]->IsSelected())
			changed |= _SetSelected(i, false);
	}
	return changed;
}


void
BListView::_SelectionChanged()
{
	SelectionChanged();
	if (fSelectMessage != NULL)
		Invoke(fSelectMessage);
}


void
BListView::_FixupScrollBar()
{
	BScrollBar* bar = ScrollBar(B_VERTICAL);
	if (bar == NULL)
		return;
	float visible = Bounds().Height() + 1;
	float content = _ContentHeight();
	float line = CountItems() > 0 ? ceilf(fItems[0]->Height()) : 16;
	bar->SetRange(0, std::max(0.0f, content - visible));
	// With 100 of 400 pixels visible the proportion is 0.25; when everything fits it is 1 and the
	// range is empty.
	bar->SetProportion(content > visible ? visible / content : 1);
	// The large step is one line less than the view, so a line stays in sight, but it is never
	// smaller than a line.
	bar->SetSteps(line, std::max(line, visible - line));
}


void
BListView::_ScrollToItem(int32 index)
{
	BRect frame = ItemFrame(index);
	if (!frame.IsValid())
		return;
	BRect bounds = Bounds();
	// Scrolls by just what is missing: a row ending at 119 in bounds ending at 99 moves the list
	// by 20, and one in full view moves nothing.
	if (frame.top < bounds.top)
		ScrollTo(BPoint(fScroll.x, fScroll.y + frame.top - bounds.top));
	else if (frame.bottom > bounds.bottom)
		ScrollTo(BPoint(fScroll.x, fScroll.y + frame.bottom - bounds.bottom));
}


void
BListView::_MoveSelection(int32 index, bool extend)
{
	index = std::clamp<int32>(index, 0, CountItems() - 1);
	if (extend && fListType == B_MULTIPLE_SELECTION_LIST && fAnchor >= 0) {
		// The anchor is kept as in MouseDown, so Shift with the keys grows and shrinks the
		// selection from one fixed row.
		int32 anchor = fAnchor;
		Select(std::min(anchor, index), std::max(anchor, index));
		fAnchor = anchor;
		fLastSelected = index;
	} else
		Select(index);
	_ScrollToItem(index);
}


int32
BListView::_PageRows() const
{
	float line = CountItems() > 0 ? ceilf(fItems[0]->Height()) : 16;
	// One row less than fits, so a row of the old page stays in sight: 100 pixels of rows 20 high
	// move 4. The minimum of 1 keeps paging going in a tiny view.
	return std::max<int32>(1, (int32)((Bounds().Height() + 1) / line) - 1);
}
