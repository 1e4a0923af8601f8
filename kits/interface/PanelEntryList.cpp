#include "PanelEntryList.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>
#include <String.h>
#include <Window.h>

#include <algorithm>
#include <math.h>

namespace BPrivate {

// Two presses on one row within this long are a double-click.
static const bigtime_t kDoubleClickTime = 500000;
static const float kTextInset = 6;


PanelEntryList::PanelEntryList(BRect frame, bool multiple)
	:
	BView(frame, "entries", B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS | B_FULL_UPDATE_ON_RESIZE),
	fMultiple(multiple),
	fCursor(-1),
	fAnchor(-1),
	fTop(0),
	fLastClick(0),
	fLastClickRow(-1)
{
}


void
PanelEntryList::AttachedToWindow()
{
	BView::AttachedToWindow();
	SetViewColor(255, 255, 255);
	SetLowColor(ViewColor());
}


void
PanelEntryList::SetRows(std::vector<Row> rows)
{
	fRows = std::move(rows);
	fSelected.assign(fRows.size(), false);
	fCursor = -1;
	fAnchor = -1;
	fTop = 0;
	fLastClickRow = -1;
	if (Window() != NULL)
		Invalidate();
}


bool
PanelEntryList::IsSelected(int32 index) const
{
	return index >= 0 && index < CountRows() && fSelected[index];
}


std::vector<int32>
PanelEntryList::Selection() const
{
	std::vector<int32> selection;
	for (int32 i = 0; i < CountRows(); i++) {
		if (fSelected[i])
			selection.push_back(i);
	}
	return selection;
}


void
PanelEntryList::Select(int32 index, bool extend)
{
	if (index < 0 || index >= CountRows())
		return;
	if (!extend || !fMultiple)
		fSelected.assign(fRows.size(), false);
	fSelected[index] = true;
	fCursor = index;
	fAnchor = index;
	_ScrollTo(index);
	if (Window() != NULL)
		Invalidate();
	_Post(kMsgSelection);
}


bool
PanelEntryList::SelectName(const std::string& name)
{
	for (int32 i = 0; i < CountRows(); i++) {
		if (fRows[i].name == name) {
			Select(i);
			return true;
		}
	}
	return false;
}


float
PanelEntryList::RowHeight() const
{
	font_height height;
	GetFontHeight(&height);
	return ceilf(height.ascent + height.descent + height.leading) + 4;
}


void
PanelEntryList::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	float rowHeight = RowHeight();
	font_height height;
	GetFontHeight(&height);
	rgb_color text = ui_color(B_CONTROL_TEXT_COLOR);
	rgb_color selected = ui_color(B_MENU_SELECTED_BACKGROUND_COLOR);
	rgb_color folderMark = make_color(96, 96, 96);
	int32 visible = _VisibleRows();
	for (int32 i = fTop; i < CountRows() && i <= fTop + visible; i++) {
		BRect row(bounds.left + 1, bounds.top + 1 + (i - fTop) * rowHeight,
			bounds.right - 1, bounds.top + (i - fTop + 1) * rowHeight);
		if (!row.Intersects(updateRect))
			continue;
		rgb_color back = fSelected[i] ? selected : ViewColor();
		SetHighColor(back);
		FillRect(row);
		float baseline = floorf(row.top
			+ (rowHeight - height.ascent - height.descent) / 2 + height.ascent);
		BString label(fRows[i].name.c_str());
		if (fRows[i].folder)
			label += "/";
		TruncateString(&label, B_TRUNCATE_MIDDLE, row.Width() - 2 * kTextInset);
		SetHighColor(fRows[i].folder && !fSelected[i] ? folderMark : text);
		SetLowColor(back);
		DrawString(label.String(), BPoint(row.left + kTextInset, baseline));
		if (i == fCursor && IsFocus()) {
			SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
			StrokeRect(row);
		}
	}
	SetHighColor(ui_color(B_CONTROL_BORDER_COLOR));
	StrokeRect(bounds);
	// Where the rows shown are in the folder, when they are not all.
	if (CountRows() > visible && CountRows() > 0) {
		float track = bounds.Height() - 2;
		float top = bounds.top + 1 + track * fTop / CountRows();
		float bottom = bounds.top + 1
			+ track * std::min(CountRows(), fTop + visible) / CountRows();
		SetHighColor(ui_color(B_CONTROL_BORDER_COLOR));
		FillRect(BRect(bounds.right - 4, top, bounds.right - 2, bottom));
	}
}


int32
PanelEntryList::_RowAt(BPoint where) const
{
	if (!Bounds().Contains(where))
		return -1;
	int32 row = fTop
		+ (int32)floorf((where.y - Bounds().top - 1) / RowHeight());
	return row >= 0 && row < CountRows() ? row : -1;
}


int32
PanelEntryList::_VisibleRows() const
{
	return std::max<int32>(1,
		(int32)floorf((Bounds().Height() - 1) / RowHeight()));
}


void
PanelEntryList::_ScrollTo(int32 row)
{
	int32 visible = _VisibleRows();
	int32 top = fTop;
	if (row < top)
		top = row;
	else if (row >= top + visible)
		top = row - visible + 1;
	top = std::clamp<int32>(top, 0, std::max<int32>(0, CountRows() - visible));
	if (top != fTop) {
		fTop = top;
		if (Window() != NULL)
			Invalidate();
	}
}


void
PanelEntryList::MouseDown(BPoint where)
{
	MakeFocus(true);
	int32 row = _RowAt(where);
	bigtime_t now = system_time();
	bool again = row >= 0 && row == fLastClickRow
		&& now - fLastClick < kDoubleClickTime;
	fLastClick = now;
	fLastClickRow = again ? -1 : row;
	if (row < 0) {
		fSelected.assign(fRows.size(), false);
		Invalidate();
		_Post(kMsgSelection);
		return;
	}
	uint32 held = modifiers();
	if (fMultiple && (held & B_SHIFT_KEY) != 0 && fAnchor >= 0) {
		fSelected.assign(fRows.size(), false);
		for (int32 i = std::min(fAnchor, row); i <= std::max(fAnchor, row); i++)
			fSelected[i] = true;
		fCursor = row;
		Invalidate();
		_Post(kMsgSelection);
	} else if (fMultiple && (held & (B_CONTROL_KEY | B_COMMAND_KEY)) != 0) {
		fSelected[row] = !fSelected[row];
		fCursor = row;
		fAnchor = row;
		Invalidate();
		_Post(kMsgSelection);
	} else if (!fSelected[row] || again || Selection().size() > 1)
		Select(row);
	if (again)
		_Post(kMsgOpen);
}


void
PanelEntryList::_MoveCursor(int32 row, bool extend)
{
	if (CountRows() == 0)
		return;
	row = std::clamp<int32>(row, 0, CountRows() - 1);
	if (!extend || !fMultiple || fAnchor < 0) {
		Select(row);
		return;
	}
	fSelected.assign(fRows.size(), false);
	for (int32 i = std::min(fAnchor, row); i <= std::max(fAnchor, row); i++)
		fSelected[i] = true;
	fCursor = row;
	_ScrollTo(row);
	Invalidate();
	_Post(kMsgSelection);
}


void
PanelEntryList::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	bool extend = (modifiers() & B_SHIFT_KEY) != 0;
	int32 page = std::max<int32>(1, _VisibleRows() - 1);
	switch (bytes[0]) {
		case B_UP_ARROW:
			_MoveCursor(fCursor < 0 ? CountRows() - 1 : fCursor - 1, extend);
			break;
		case B_DOWN_ARROW:
			_MoveCursor(fCursor + 1, extend);
			break;
		case B_PAGE_UP:
			_MoveCursor(std::max<int32>(0, fCursor) - page, extend);
			break;
		case B_PAGE_DOWN:
			_MoveCursor(std::max<int32>(0, fCursor) + page, extend);
			break;
		case B_HOME:
			_MoveCursor(0, extend);
			break;
		case B_END:
			_MoveCursor(CountRows() - 1, extend);
			break;
		case B_ENTER:
			_Post(kMsgOpen);
			break;
		case B_BACKSPACE:
			_Post(kMsgParent);
			break;
		case B_ESCAPE:
			_Post(kMsgCancel);
			break;
		case 'a':
		case 'A':
			if (fMultiple && (modifiers() & B_COMMAND_KEY) != 0) {
				fSelected.assign(fRows.size(), true);
				Invalidate();
				_Post(kMsgSelection);
				break;
			}
			// A plain letter finds the next row it starts.
			[[fallthrough]];
		default:
		{
			if (bytes[0] < ' ')
				break;
			char wanted = (char)tolower((unsigned char)bytes[0]);
			for (int32 step = 1; step <= CountRows(); step++) {
				int32 row = (std::max<int32>(0, fCursor) + step) % CountRows();
				if (!fRows[row].name.empty()
					&& tolower((unsigned char)fRows[row].name[0]) == wanted) {
					Select(row);
					break;
				}
			}
			break;
		}
	}
}


void
PanelEntryList::MessageReceived(BMessage* message)
{
	float delta;
	if (message->what == B_MOUSE_WHEEL_CHANGED
		&& message->FindFloat("be:wheel_delta_y", &delta) == B_OK) {
		int32 visible = _VisibleRows();
		int32 top = std::clamp<int32>(fTop + (int32)(delta * 3), 0,
			std::max<int32>(0, CountRows() - visible));
		if (top != fTop) {
			fTop = top;
			Invalidate();
		}
		return;
	}
	BView::MessageReceived(message);
}


void
PanelEntryList::FrameResized(float newWidth, float newHeight)
{
	if (fCursor >= 0)
		_ScrollTo(fCursor);
}


void
PanelEntryList::_Post(uint32 what)
{
	if (Window() != NULL)
		Window()->PostMessage(what);
}

}	// namespace BPrivate
