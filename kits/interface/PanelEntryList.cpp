/*
 * Keeps a folder's rows in fRows and a list item for each at the same index, so that a selected
 * index fits both. SetRows() replaces the two together. Keys either move the selection here, go on
 * to BListView or are posted to the window as messages.
 */
#include "PanelEntryList.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <StringItem.h>
#include <Window.h>

#include <ctype.h>

namespace BPrivate {

PanelEntryList::PanelEntryList(BRect frame, bool multiple)
	:
	BListView(frame, "entries",
		multiple ? B_MULTIPLE_SELECTION_LIST : B_SINGLE_SELECTION_LIST,
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS)
{
	SetInvocationMessage(new BMessage(kMsgOpen));
	SetSelectionMessage(new BMessage(kMsgSelection));
}


PanelEntryList::~PanelEntryList()
{
	// Deletes the items that SetRows() allocated.
	SetRows({});
}


void
PanelEntryList::SetRows(std::vector<Row> rows)
{
	// MakeEmpty() lets go of the items without deleting them, so their pointers are saved first.
	std::vector<BListItem*> old;
	for (int32 i = 0; i < CountItems(); i++)
		old.push_back(ItemAt(i));
	MakeEmpty();
	for (BListItem* item : old)
		delete item;
	fRows = std::move(rows);
	for (const Row& row : fRows) {
		// The slash is only in the label: SelectName() and the letter search compare the bare
		// name.
		std::string label = row.name + (row.folder ? "/" : "");
		AddItem(new BStringItem(label.c_str()));
	}
	ScrollTo(BPoint(0, 0));
}


std::vector<int32>
PanelEntryList::Selection() const
{
	std::vector<int32> selection;
	for (int32 i = 0; CurrentSelection(i) >= 0; i++)
		selection.push_back(CurrentSelection(i));
	return selection;
}


bool
PanelEntryList::SelectName(const std::string& name)
{
	for (int32 i = 0; i < CountRows(); i++) {
		if (fRows[i].name == name) {
			Select(i);
			ScrollToSelection();
			return true;
		}
	}
	return false;
}


void
PanelEntryList::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1) {
		BListView::KeyDown(bytes, numBytes);
		return;
	}
	char key = bytes[0];
	if (key == B_BACKSPACE) {
		_Post(kMsgParent);
		return;
	}
	if (key == B_ESCAPE) {
		_Post(kMsgCancel);
		return;
	}
	if ((modifiers() & B_COMMAND_KEY) != 0) {
		if ((key == 'a' || key == 'A')
			&& ListType() == B_MULTIPLE_SELECTION_LIST && CountRows() > 0)
			Select(0, CountRows() - 1);
		else
			BListView::KeyDown(bytes, numBytes);
		return;
	}
	// Space, Enter and the arrow keys are not graphic characters, so the list handles them.
	if (!isgraph((unsigned char)key)) {
		BListView::KeyDown(bytes, numBytes);
		return;
	}
	// A letter or digit: the next row that starts with it.
	char wanted = (char)tolower((unsigned char)key);
	// Starts after the selected row and wraps round to end on it: with 5 rows and row 3 selected,
	// it tries 4, 0, 1, 2, 3. Without a selection, -1 makes it begin at row 0. An empty list never
	// enters the loop, so nothing is divided by zero.
	int32 from = CurrentSelection();
	for (int32 step = 1; step <= CountRows(); step++) {
		int32 row = (from + step + CountRows()) % CountRows();
		if (!fRows[row].name.empty()
			&& tolower((unsigned char)fRows[row].name[0]) == wanted) {
			Select(row);
			ScrollToSelection();
			return;
		}
	}
}


void
PanelEntryList::_Post(uint32 what)
{
	if (Window() != NULL)
		Window()->PostMessage(what);
}

}	// namespace BPrivate
