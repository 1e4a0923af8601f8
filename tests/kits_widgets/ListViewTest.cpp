// A list view on the virtual screen, driven by the mouse and the keys.
#include <InterfaceDefs.h>
#include <ListView.h>
#include <Message.h>
#include <ScrollBar.h>
#include <ScrollView.h>

#include "WidgetWindow.h"

#include <mutex>
#include <string>
#include <vector>


namespace {

// Takes drags to reorder its rows and Delete to remove the selected one,
// as an owner does.
class OwnerList : public BListView {
public:
	OwnerList(BRect frame, list_view_type type, bool drags)
		:
		BListView(frame, "list", type, B_FOLLOW_ALL),
		fDrags(drags),
		fDragFrom(-1),
		fDropAt(-1)
	{
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (numBytes == 1 && bytes[0] == B_DELETE) {
			int32 index = CurrentSelection();
			// RemoveItem hands the item back to the caller, so it must be deleted here. With no
			// row selected the key is still swallowed.
			if (index >= 0)
				delete RemoveItem(index);
			return;
		}
		BListView::KeyDown(bytes, numBytes);
	}

	void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage) override
	{
		if (fDragFrom >= 0) {
			int32 index = IndexOf(where);
			// IndexOf gives a negative index when the pointer is off the rows, and the drop then
			// goes to the last row. Returning before the base class keeps the selection from
			// following the pointer while a row is carried.
			fDropAt = index >= 0 ? index : CountItems() - 1;
			return;
		}
		BListView::MouseMoved(where, transit, dragMessage);
	}

	void MouseUp(BPoint where) override
	{
		if (fDragFrom >= 0) {
			// fDropAt is the row's final index: taking row 1 to 3 turns 0 1 2 3 4 into 0 2 3 1 4.
			// It starts equal to fDragFrom, so a release without a move leaves the order as it
			// was.
			MoveItem(fDragFrom, fDropAt);
			fDragFrom = -1;
			return;
		}
		BListView::MouseUp(where);
	}

	std::vector<std::string> Dragged()
	{
		// The test's thread reads this while the window's thread may append, so a copy is returned
		// under the lock.
		std::lock_guard<std::mutex> lock(fMutex);
		return fDragged;
	}

protected:
	// Records each drag the list offers, even one it then declines. Returning true claims the
	// drag, and setting fDragFrom sends the later MouseMoved and MouseUp calls to the reordering
	// branches; returning false leaves the mouse to the base class.
	bool InitiateDrag(BPoint point, int32 index, bool wasSelected) override
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fDragged.push_back(std::to_string(index)
			+ (wasSelected ? " selected" : " unselected"));
		if (!fDrags)
			return false;
		fDragFrom = fDropAt = index;
		return true;
	}

private:
	bool fDrags;
	// Row being carried, or -1 when no drag of ours is under way.
	int32 fDragFrom;
	int32 fDropAt;
	// Guards fDragged only; the drag fields are touched just in the view's own hooks.
	std::mutex fMutex;
	std::vector<std::string> fDragged;
};


class ListViewTest : public WidgetTest {
protected:
	// Must run before the other helpers, since fList, fScroll and fRow have no useful values until
	// then. The assertions in it return from Build alone, not from the test.
	void Build(list_view_type type = B_SINGLE_SELECTION_LIST,
		bool drags = false, int32 count = 5)
	{
		// The list shows 80 pixels of height, so 30 rows of more than 8 pixels each overflow it
		// and can scroll.
		fList = new OwnerList(BRect(10, 10, 149, 89), type, drags);
		for (int32 i = 0; i < count; i++)
			fList->AddItem(new BStringItem(("song " + std::to_string(i)).c_str()));
		fList->SetSelectionMessage(new BMessage('tsel'));
		fList->SetInvocationMessage(new BMessage('tinv'));
		fScroll = new BScrollView("scroll", fList, B_FOLLOW_ALL, 0, false, true);
		fWindow->AddChild(fScroll);
		Show();
		ASSERT_TRUE(fWindow->Lock());
		// A rectangle's height is bottom minus top, one less than the pixels it covers: a row from
		// 0 to 14 is 15 pixels high.
		fRow = fList->ItemFrame(0).Height() + 1;
		fWindow->Unlock();
		ASSERT_GT(fRow, 8);
	}

	void TearDown() override
	{
		// The list view does not own its items, so they are deleted while it still exists; the
		// base TearDown then quits the window and the list goes with it. fList is still NULL if
		// the test ended before Build made it.
		if (fList != NULL && fWindow->Lock()) {
			while (!fList->IsEmpty())
				delete fList->RemoveItem((int32)0);
			fWindow->Unlock();
		}
		WidgetTest::TearDown();
	}

	// A point in row index as the list shows it now.
	BPoint Row(int32 index) { return BPoint(30, fRow * index + fRow / 2); }

	void ClickRow(int32 index) { Click(fList, Row(index)); }

	std::vector<std::string> Texts()
	{
		std::vector<std::string> texts;
		EXPECT_TRUE(fWindow->Lock());
		// The offset of 5 skips "song ", so "song 3" is reported as "3".
		for (int32 i = 0; i < fList->CountItems(); i++)
			texts.push_back(
				static_cast<BStringItem*>(fList->ItemAt(i))->Text() + 5);
		fWindow->Unlock();
		return texts;
	}

	int32 Selected()
	{
		EXPECT_TRUE(fWindow->Lock());
		int32 index = fList->CurrentSelection();
		fWindow->Unlock();
		return index;
	}

	// Flattens the messages into one vector, each closed by -1. Messages holding row 2, row 0 and
	// no row give 2, -1, 0, -1, -1.
	std::vector<int32> Indices(uint32 what)
	{
		std::vector<int32> all;
		for (const BMessage& message : Messages(what)) {
			int32 index;
			for (int32 i = 0; message.FindInt32("index", i, &index) == B_OK; i++)
				all.push_back(index);
			all.push_back(-1);
		}
		return all;
	}

	OwnerList* fList = NULL;
	BScrollView* fScroll = NULL;
	float fRow = 0;
};

}	// namespace


TEST_F(ListViewTest, ClickSelectsAndDoubleClickInvokesTheRow)
{
	Build();
	ClickRow(2);
	EXPECT_EQ(Selected(), 2);
	// Completes a double click on row 2. It invokes the row but adds no selection message, because
	// the selection does not change.
	ClickRow(2);
	ClickRow(0);
	EXPECT_EQ(Selected(), 0);
	// A click below the rows chooses nothing.
	Click(fList, BPoint(30, fRow * 5 + 3));
	EXPECT_EQ(Selected(), -1);

	// Every change of the selection, with the rows selected after it
	// (-1 ends each message).
	EXPECT_EQ(Indices('tsel'), std::vector<int32>({2, -1, 0, -1, -1}));
	EXPECT_EQ(Indices('tinv'), std::vector<int32>({2, -1}));
	std::vector<BMessage> invoked = Messages('tinv');
	ASSERT_EQ(invoked.size(), 1u);
	void* source = NULL;
	EXPECT_EQ(invoked[0].FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, fList);
}


TEST_F(ListViewTest, KeysMoveTheSelectionAndScrollItIntoView)
{
	Build(B_SINGLE_SELECTION_LIST, false, 30);
	ClickRow(0);
	Type("DOWN");
	Type("DOWN");
	EXPECT_EQ(Selected(), 2);
	Type("UP");
	EXPECT_EQ(Selected(), 1);
	Type("END");
	EXPECT_EQ(Selected(), 29);
	ASSERT_TRUE(fWindow->Lock());
	BRect last = fList->ItemFrame(29);
	BRect bounds = fList->Bounds();
	float barValue = fScroll->ScrollBar(B_VERTICAL)->Value();
	fWindow->Unlock();
	// Equality, not mere visibility: the list must scroll just far enough to put the last row
	// flush with the lower edge.
	EXPECT_EQ(last.bottom, bounds.bottom) << "the last row shows at the bottom";
	EXPECT_GT(barValue, 0) << "the scroll bar follows";
	Type("DOWN");
	EXPECT_EQ(Selected(), 29);
	Type("HOME");
	EXPECT_EQ(Selected(), 0);
	Type("PAGEDOWN");
	EXPECT_GT(Selected(), 1);
	Type("RETURN");
	EXPECT_EQ(Messages('tinv').size(), 1u);

	// Delete is the owner's.
	int32 removed = Selected();
	Type("DELETE");
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fList->CountItems(), 29);
	EXPECT_EQ(fList->CurrentSelection(), -1);
	fWindow->Unlock();
	// The rows after the removed one move up by one, so its index now holds its successor: with
	// row 5 gone, entry 5 reads "6".
	EXPECT_EQ(Texts()[removed], std::to_string(removed + 1));
}


TEST_F(ListViewTest, ShiftExtendsInAMultipleSelectionList)
{
	Build(B_MULTIPLE_SELECTION_LIST);
	ClickRow(1);
	Type("SHIFT+DOWN");
	Type("SHIFT+DOWN");
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fList->CurrentSelection(0), 1);
	EXPECT_EQ(fList->CurrentSelection(1), 2);
	EXPECT_EQ(fList->CurrentSelection(2), 3);
	// CurrentSelection(n) gives the nth selected row and -1 past the last, so this proves that
	// exactly three rows are selected.
	EXPECT_EQ(fList->CurrentSelection(3), -1);
	fWindow->Unlock();
	// Takes back one step, leaving rows 1 and 2 with the moving end on 2. The plain DOWN below
	// therefore lands on 3.
	Type("SHIFT+UP");
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fList->CurrentSelection(2), -1);
	fWindow->Unlock();
	// A plain key starts over from where the last move went.
	Type("DOWN");
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fList->CurrentSelection(0), 3);
	EXPECT_EQ(fList->CurrentSelection(1), -1);
	fWindow->Unlock();
}


TEST_F(ListViewTest, DragReordersThroughTheOwnerAndOtherwiseMovesTheSelection)
{
	Build(B_SINGLE_SELECTION_LIST, true);
	Drag(fList, Row(1), {Row(1) + BPoint(0, 2), Row(2), Row(3)});
	EXPECT_EQ(Texts(), std::vector<std::string>({"0", "2", "3", "1", "4"}));
	// The word tells the row's state before the press. A single entry shows that the drag was
	// offered once, although the pointer moved three times.
	EXPECT_EQ(fList->Dragged(), std::vector<std::string>({"1 unselected"}));
	// The dragged row stays selected at its new place.
	EXPECT_EQ(Selected(), 3);
	// A press that does not move far is a click.
	Drag(fList, Row(0), {Row(0) + BPoint(2, 2)});
	EXPECT_EQ(Selected(), 0);
	EXPECT_EQ(fList->Dragged().size(), 1u);
}


TEST_F(ListViewTest, WithoutADragTheSelectionFollowsThePointer)
{
	Build(B_SINGLE_SELECTION_LIST, false);
	Drag(fList, Row(0), {Row(1), Row(3)});
	EXPECT_EQ(Selected(), 3);
	EXPECT_EQ(Texts(), std::vector<std::string>({"0", "1", "2", "3", "4"}));
	// The drag was offered and declined, after which the selection went along with the pointer to
	// row 3 and the order stayed.
	EXPECT_EQ(fList->Dragged(), std::vector<std::string>({"0 unselected"}));
}


TEST_F(ListViewTest, SelectedRowIsDrawnWhereItScrolledTo)
{
	Build(B_SINGLE_SELECTION_LIST, false, 30);
	uint32 selected = Argb(ui_color(B_LIST_SELECTED_BACKGROUND_COLOR));
	uint32 background = Argb(ui_color(B_LIST_BACKGROUND_COLOR));
	ClickRow(1);
	// A spot right of the text, inside the row.
	BPoint rowOne(fRow * 0 + 130, fRow * 1 + 2);
	BPoint rowZero(130, 2);
	EXPECT_EQ(Pixel(fList, rowOne), selected);
	EXPECT_EQ(Pixel(fList, rowZero), background);

	// The bar's lower arrow scrolls by one row.
	ASSERT_TRUE(fWindow->Lock());
	BScrollBar* bar = fScroll->ScrollBar(B_VERTICAL);
	BRect barBounds = bar->Bounds();
	// The lock is given back before the click, since the window's thread needs it to handle the
	// input.
	fWindow->Unlock();
	Click(bar, BPoint(barBounds.Width() / 2, barBounds.bottom - 3));
	EXPECT_EQ(Pixel(fList, rowZero), selected);
	EXPECT_EQ(Pixel(fList, rowOne), background);
	ASSERT_TRUE(fWindow->Lock());
	// IndexOf takes points as the list shows them, so with one row scrolled off the top, the first
	// visible row is row 1.
	EXPECT_EQ(fList->IndexOf(Row(0)), 1);
	fWindow->Unlock();

	// The wheel scrolls too, never past the last row.
	BPrivate::Display::Default().MovePointer(Screen(fList, Row(2)));
	// A hundred steps are far more than 30 rows need, so the end of the rows has to stop the
	// scrolling.
	BPrivate::Display::Default().TurnWheel(0, 100);
	Idle();
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fList->ItemFrame(29).bottom, fList->Bounds().bottom);
	fWindow->Unlock();
}


// Works on the list alone, with no window, so nothing has to be locked.
TEST(ListViewModel, RemovingAndMovingKeepTheSelectionOnItsItem)
{
	BListView list(BRect(0, 0, 99, 99), "list", B_MULTIPLE_SELECTION_LIST);
	std::vector<BStringItem*> items;
	for (const char* text : {"a", "b", "c", "d"}) {
		items.push_back(new BStringItem(text));
		list.AddItem(items.back());
	}
	list.Select(1);
	// The second argument extends the selection; without it row 1 would be deselected.
	list.Select(3, true);
	// The order becomes d, a, b, c. The selected d is now at 0, and b, also selected, was pushed
	// from 1 to 2.
	EXPECT_TRUE(list.MoveItem(3, 0));
	EXPECT_EQ(list.ItemAt(0), items[3]);
	EXPECT_EQ(list.CurrentSelection(0), 0);
	EXPECT_EQ(list.CurrentSelection(1), 2);
	EXPECT_FALSE(list.MoveItem(0, 4));
	BStringItem outside("x");
	// An index past the end is refused, so the item on the stack never enters the list, whose
	// items are deleted below.
	EXPECT_FALSE(list.AddItem(&outside, 9));

	// Removing b drops it from the selection and leaves d, a, c, which is why c is found at 2
	// further down.
	EXPECT_EQ(list.RemoveItem(2), items[1]);
	EXPECT_EQ(list.CurrentSelection(0), 0);
	EXPECT_EQ(list.CurrentSelection(1), -1);
	EXPECT_EQ(list.RemoveItem(7), (BListItem*)NULL);
	EXPECT_EQ(list.IndexOf(items[2]), 2);
	delete items[1];
	while (!list.IsEmpty())
		delete list.RemoveItem((int32)0);
}
