// Menus off screen: items, marks, labels and layout.
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <SeparatorItem.h>

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>


namespace {

// Checks menu objects in memory, with no window shown: each test builds menus, changes them
// through their calls, and reads back search results, marks, labels, ownership or frames. MakeMenu
// supplies menus with numbered commands, while FixedItem and TextItem open up protected geometry
// calls so the layout tests can compare content with frames. TrackedMenu reports its own
// destruction, which shows how far deletion reaches. Items are mostly made on the heap because a
// menu deletes the ones it still holds.
class FixedItem : public BMenuItem {
public:
	FixedItem(BMenu* menu) : BMenuItem(menu) {}

	using BMenuItem::ContentLocation;

protected:
	// A constant size keeps the layout numbers independent of the font: 34 by 16 pixels starting
	// at (x, y) end at (x + 33, y + 15).
	void GetContentSize(float* width, float* height) override
	{
		*width = 34;
		*height = 16;
	}
};

class TextItem : public BMenuItem {
public:
	TextItem(const char* label) : BMenuItem(label, NULL) {}
	using BMenuItem::ContentLocation;
	using BMenuItem::GetContentSize;
};

class TrackedMenu : public BMenu {
public:
	TrackedMenu(bool* deleted) : BMenu("tracked"), fDeleted(deleted) {}
	// Writes through the caller's pointer, so the flag must outlive the menu.
	~TrackedMenu() override { *fDeleted = true; }

private:
	bool* fDeleted;
};

BMenu*
MakeMenu(const char* name, std::initializer_list<const char*> labels)
{
	// The caller owns the menu until it is added to another menu or a bar, which then deletes it.
	BMenu* menu = new BMenu(name);
	// Commands count up from 1 in label order: {"Deep", "Same"} gives Deep 1 and Same 2.
	uint32 command = 1;
	for (const char* label : labels)
		menu->AddItem(new BMenuItem(label, new BMessage(command++)));
	return menu;
}

}	// namespace


TEST(MenuModel, FindItemTakesTheFirstInOrderAndLooksIntoSubmenus)
{
	BMenu menu("top");
	// The label "Same" occurs at index 0, inside the submenu at index 1, and at index 2, so only
	// the order of the search decides which one is found.
	BMenuItem* first = new BMenuItem("Same", new BMessage('one '));
	menu.AddItem(first);
	menu.AddItem(MakeMenu("Sub", {"Deep", "Same"}));
	menu.AddItem(new BMenuItem("Same", new BMessage('two ')));
	menu.AddSeparatorItem();
	menu.AddItem(new BMenuItem("", new BMessage('empt')));

	EXPECT_EQ(menu.FindItem("Same"), first);
	// An assertion that ends the test, because the next line dereferences the result.
	ASSERT_NE(menu.FindItem("Deep"), nullptr);
	EXPECT_EQ(menu.FindItem("Deep")->Menu(), menu.SubmenuAt(1));
	EXPECT_EQ(menu.FindItem("Sub"), menu.ItemAt(1));
	EXPECT_EQ(menu.FindItem("Missing"), nullptr);
	// The separator's label is the empty one, and it comes first.
	EXPECT_STREQ(menu.ItemAt(3)->Label(), "");
	// The item at index 4 has an empty label too, so this also depends on the order.
	EXPECT_EQ(menu.FindItem(""), menu.ItemAt(3));
	// The cast selects the overload that takes a label; a bare NULL could also mean command 0.
	EXPECT_EQ(menu.FindItem((const char*)NULL), nullptr);

	// The command tells this item apart from the two others with the same label.
	EXPECT_EQ(menu.FindItem('two '), menu.ItemAt(2));
	// Commands 1 and 2 of the submenu.
	EXPECT_EQ(menu.FindItem((uint32)2), menu.SubmenuAt(1)->ItemAt(1));
	EXPECT_EQ(menu.FindItem('none'), nullptr);
}


TEST(MenuModel, RadioModeKeepsOneMark)
{
	// This menu never joins a bar or another menu, so the test deletes it itself at the end.
	BMenu* menu = MakeMenu("Palette", {"A", "B", "C"});
	BMenuItem* a = menu->ItemAt(0);
	BMenuItem* b = menu->ItemAt(1);
	BMenuItem* c = menu->ItemAt(2);

	// Without radio mode marks are independent.
	a->SetMarked(true);
	b->SetMarked(true);
	EXPECT_TRUE(a->IsMarked());
	// With both A and B marked, the one at the lower index is returned.
	EXPECT_EQ(menu->FindMarked(), a);

	// Switching radio mode on leaves the marks; the next mark clears them.
	menu->SetRadioMode(true);
	EXPECT_TRUE(a->IsMarked());
	EXPECT_TRUE(b->IsMarked());

	// Both older marks must go, not just the first one that FindMarked would report.
	c->SetMarked(true);
	EXPECT_FALSE(a->IsMarked());
	EXPECT_FALSE(b->IsMarked());
	EXPECT_EQ(menu->FindMarked(), c);

	// Radio mode allows no mark at all: clearing the only one does not mark another item.
	c->SetMarked(false);
	EXPECT_EQ(menu->FindMarked(), nullptr);
	delete menu;
}


TEST(MenuModel, SuperitemLabelFollowsTheMarkedItem)
{
	BMenu* menu = MakeMenu("Palette", {"Fire", "Ice"});
	menu->SetRadioMode(true);
	menu->ItemAt(0)->SetMarked(true);
	// Set before the menu has a superitem, so the item made by the bar must pick up "Fire" when it
	// is created.
	menu->SetLabelFromMarked(true);
	EXPECT_TRUE(menu->IsLabelFromMarked());

	BMenuBar bar(BRect(0, 0, 200, 20), "bar");
	// The bar wraps the menu in an item and owns both from here on, so the menu is not deleted by
	// hand.
	bar.AddItem(menu);
	BMenuItem* super = menu->Superitem();
	ASSERT_NE(super, nullptr);
	EXPECT_EQ(super->Submenu(), menu);
	EXPECT_EQ(menu->Supermenu(), &bar);
	EXPECT_STREQ(super->Label(), "Fire");

	menu->ItemAt(1)->SetMarked(true);
	EXPECT_STREQ(super->Label(), "Ice");
	// With nothing marked, the label falls back to the menu's own name.
	menu->ItemAt(1)->SetMarked(false);
	EXPECT_STREQ(super->Label(), "Palette");

	// A label change moves the items after it.
	bar.AddItem(new BMenuItem("Next", NULL));
	// Measured while the label is "Palette"; the shorter "Fire" must then pull this item to the
	// left.
	float before = bar.ItemAt(1)->Frame().left;
	menu->ItemAt(0)->SetMarked(true);
	EXPECT_LT(bar.ItemAt(1)->Frame().left, before);
}


TEST(MenuModel, ItemsBelongToOneMenuAndRemovalKeepsThem)
{
	BMenu menu("m");
	BMenu other("o");
	BMenuItem* item = new BMenuItem("Item", NULL);
	// An empty menu accepts only index 0. The refused item stays free, which lets the next call
	// add it.
	EXPECT_FALSE(menu.AddItem(item, 1));
	ASSERT_TRUE(menu.AddItem(item));
	EXPECT_FALSE(other.AddItem(item));
	EXPECT_EQ(item->Menu(), &menu);

	// On the stack, so it must never end up owned by a menu, which would delete it.
	BMenuItem stranger("Stranger", NULL);
	EXPECT_FALSE(menu.RemoveItem(&stranger));
	EXPECT_EQ(menu.RemoveItem(5), nullptr);

	ASSERT_TRUE(menu.RemoveItem(item));
	EXPECT_EQ(item->Menu(), nullptr);
	EXPECT_EQ(menu.CountItems(), 0);
	EXPECT_FALSE(menu.RemoveItem(item));
	// Still the caller's and usable.
	EXPECT_TRUE(other.AddItem(item));
	EXPECT_EQ(other.IndexOf(item), 0);

	// An item deleted while in a menu leaves it.
	delete item;
	// The count must drop, or the menu's destructor would delete the item a second time.
	EXPECT_EQ(other.CountItems(), 0);
}


TEST(MenuModel, ItemDeletesItsSubmenu)
{
	bool deleted = false;
	BMenuItem* item = new BMenuItem(new TrackedMenu(&deleted));
	EXPECT_STREQ(item->Label(), "tracked");
	delete item;
	EXPECT_TRUE(deleted);

	// The menu's own items go with it, nested ones included.
	deleted = false;
	// The chain is top, an item, sub, an item, then the tracked menu; deleting the top has to pass
	// through all of it.
	BMenu* top = new BMenu("top");
	BMenu* sub = new BMenu("sub");
	sub->AddItem(new TrackedMenu(&deleted));
	top->AddItem(sub);
	delete top;
	EXPECT_TRUE(deleted);
}


TEST(MenuModel, SeparatorIsNeverEnabled)
{
	BSeparatorItem separator;
	EXPECT_FALSE(separator.IsEnabled());
	separator.SetEnabled(true);
	EXPECT_FALSE(separator.IsEnabled());

	BMenu menu("m");
	BMenuItem* item = new BMenuItem("Item", NULL);
	menu.AddItem(item);
	// The menu's state overrides the item's: the item reads as disabled, and returns to enabled
	// without a call of its own.
	menu.SetEnabled(false);
	EXPECT_FALSE(item->IsEnabled());
	menu.SetEnabled(true);
	EXPECT_TRUE(item->IsEnabled());
}


TEST(MenuModel, BarLaysItemsInARowWithContentInside)
{
	// The height given is less than the 16 pixels of content, so the bar has to grow for the
	// checks below to hold.
	BMenuBar bar(BRect(0, 0, 300, 10), "bar");
	TextItem* text = new TextItem("File");
	FixedItem* fixed = new FixedItem(new BMenu("Palettes"));
	TextItem* last = new TextItem("Help");
	bar.AddItem(text);
	bar.AddItem(fixed);
	bar.AddItem(last);

	BRect a = text->Frame();
	BRect b = fixed->Frame();
	BRect c = last->Frame();
	EXPECT_EQ(a.left, 0);
	// Frame edges are inclusive pixels: an item ending at 39 is followed by one starting at 40.
	EXPECT_EQ(b.left, a.right + 1);
	EXPECT_EQ(c.left, b.right + 1);
	EXPECT_EQ(a.top, 0);
	EXPECT_EQ(b.top, a.top);
	EXPECT_EQ(b.bottom, a.bottom);
	EXPECT_EQ(c.bottom, a.bottom);

	// The 34 by 16 content lies inside the frame, on whole pixels, with
	// room on every side; the bar is as tall as its items and the line
	// below them.
	BPoint content = fixed->ContentLocation();
	EXPECT_EQ(content.x, floorf(content.x));
	EXPECT_EQ(content.y, floorf(content.y));
	EXPECT_GT(content.x, b.left);
	EXPECT_GT(content.y, b.top);
	EXPECT_LT(content.x + 33, b.right);
	EXPECT_LT(content.y + 15, b.bottom);
	EXPECT_EQ(bar.Bounds().bottom, b.bottom + 1);
	// The bar keeps its width: it follows the window's sides.
	EXPECT_EQ(bar.Bounds().Width(), 300);

	// A text item is its label's width plus the same padding.
	float width = 0;
	float height = 0;
	text->GetContentSize(&width, &height);
	EXPECT_GT(width, 0);
	// Width() is right minus left, one less than the pixel count, on both sides of the comparison,
	// so the padding still compares equal. The text width is rounded up because it may be
	// fractional.
	EXPECT_EQ(a.Width() - ceilf(width), b.Width() - 34);
	BPoint textContent = text->ContentLocation();
	EXPECT_EQ(textContent.x - a.left, content.x - b.left);
}


TEST(MenuModel, ColumnStacksItemsAndFitsTheMenu)
{
	BMenu menu("column");
	TextItem* shortItem = new TextItem("A");
	TextItem* longItem = new TextItem("A much longer label");
	menu.AddItem(shortItem);
	menu.AddSeparatorItem();
	menu.AddItem(longItem);

	BRect a = shortItem->Frame();
	BRect separator = menu.ItemAt(1)->Frame();
	BRect b = longItem->Frame();
	EXPECT_EQ(a.Width(), b.Width());
	EXPECT_EQ(separator.top, a.bottom + 1);
	EXPECT_EQ(b.top, separator.bottom + 1);
	// Keeps the separator from being laid out as a full row of text.
	EXPECT_LT(separator.Height(), a.Height());
	EXPECT_TRUE(menu.Bounds().Contains(a));
	EXPECT_TRUE(menu.Bounds().Contains(b));
	EXPECT_LE(menu.Bounds().bottom - b.bottom, 2);
	// Labels start at the same x whatever their length.
	EXPECT_EQ(shortItem->ContentLocation().x, longItem->ContentLocation().x);
	EXPECT_GT(shortItem->ContentLocation().y, a.top);
}


TEST(MenuModel, InvokeWithoutTargetOrWindowFails)
{
	BMenu menu("m");
	BMenuItem* item = new BMenuItem("Item", new BMessage('item'));
	menu.AddItem(item);
	// The item's Invoke is protected; the invoker's is not.
	EXPECT_LT(static_cast<BInvoker*>(item)->Invoke(), 0);
	BMenuItem noMessage("None", NULL);
	// Without a message the error is exact, while the item above, which has one but no target,
	// need only return some negative code.
	EXPECT_EQ(static_cast<BInvoker&>(noMessage).Invoke(), B_BAD_VALUE);
}
