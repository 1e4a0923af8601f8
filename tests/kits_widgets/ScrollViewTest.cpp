// A scroll view's frame around its target and its bar's range.
#include <ListView.h>
#include <ScrollBar.h>
#include <ScrollView.h>

#include "WidgetWindow.h"

#include <string>


namespace {

class ScrollViewTest : public WidgetTest {};

}	// namespace


TEST_F(ScrollViewTest, FramesTheTargetAndSizesTheBarToWhatIsHidden)
{
	BListView* list = new BListView(BRect(20, 30, 119, 129), "list");
	BScrollView* scroll = new BScrollView("scroll", list, B_FOLLOW_LEFT_TOP, 0,
		false, true, B_FANCY_BORDER);
	// Around the target's old frame: a border of two and the bar.
	EXPECT_EQ(scroll->Frame(), BRect(18, 28, 121 + B_V_SCROLL_BAR_WIDTH, 131));
	EXPECT_EQ(list->Frame(), BRect(2, 2, 101, 101));
	EXPECT_EQ(scroll->ScrollBar(B_HORIZONTAL), (BScrollBar*)NULL);
	BScrollBar* bar = scroll->ScrollBar(B_VERTICAL);
	ASSERT_NE(bar, (BScrollBar*)NULL);
	EXPECT_EQ(bar->Target(), list);
	fWindow->AddChild(scroll);
	Show();

	ASSERT_TRUE(fWindow->Lock());
	float min = -1;
	float max = -1;
	bar->GetRange(&min, &max);
	EXPECT_EQ(max, 0) << "nothing to scroll yet";
	for (int32 i = 0; i < 40; i++)
		list->AddItem(new BStringItem(std::to_string(i).c_str()));
	float row = list->ItemFrame(0).Height() + 1;
	bar->GetRange(&min, &max);
	EXPECT_EQ(min, 0);
	EXPECT_EQ(max, 40 * row - 100);
	EXPECT_FLOAT_EQ(bar->Proportion(), 100 / (40 * row));

	// The bar moves the rows; the rows cannot scroll past the end.
	bar->SetValue(row * 3);
	EXPECT_EQ(list->IndexOf(BPoint(5, 1)), 3);
	bar->SetValue(1e6);
	EXPECT_EQ(bar->Value(), max);
	EXPECT_EQ(list->IndexOf(BPoint(5, 99)), 39);

	// Fewer rows than fit: back to the top.
	while (list->CountItems() > 2)
		delete list->RemoveItem((int32)0);
	EXPECT_EQ(bar->Value(), 0);
	EXPECT_EQ(list->IndexOf(BPoint(5, 1)), 0);
	while (!list->IsEmpty())
		delete list->RemoveItem((int32)0);
	fWindow->Unlock();
}


TEST(ScrollBarAlone, OutlivesItsTarget)
{
	BScrollBar bar(BRect(0, 0, 13, 99), "bar", NULL, 0, 100, B_VERTICAL);
	{
		BListView list(BRect(0, 0, 50, 50), "list");
		bar.SetTarget(&list);
		EXPECT_EQ(list.ScrollBar(B_VERTICAL), &bar);
	}
	EXPECT_EQ(bar.Target(), (BView*)NULL);
	bar.SetValue(50);
	EXPECT_EQ(bar.Value(), 50);
}
