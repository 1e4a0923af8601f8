// Menus opened and chosen with the pointer on the virtual screen.
#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <SeparatorItem.h>
#include <View.h>
#include <Window.h>

#include <Clock.h>
#include <Display.h>
#include <MenuPrivate.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include "MenuTestSupport.h"

#include <AppDefs.h>

#include <math.h>

#include <mutex>
#include <vector>

using BPrivate::Display;


namespace {

// A bar item that records what the bar asks of it.
class HighlightRecorder : public BMenuItem {
public:
	HighlightRecorder(BMenu* menu) : BMenuItem(menu) {}

	// Returns a copy made under the lock, so a test can compare it while a window's thread may
	// still append. One opening and closing reads as {true, false}.
	std::vector<bool> Calls() const
	{
		std::lock_guard<std::mutex> lock(fMutex);
		return fCalls;
	}

protected:
	void Highlight(bool on) override
	{
		{
			// The inner block releases the lock before the base class runs, so it is held only for
			// the append.
			std::lock_guard<std::mutex> lock(fMutex);
			fCalls.push_back(on);
		}
		BMenuItem::Highlight(on);
	}

private:
	mutable std::mutex fMutex;
	std::vector<bool> fCalls;
};


BPoint
CenterOf(BRect rect)
{
	// Rounded down to a whole pixel: edges 0 and 19 give 9.5, hence 9.
	return BPoint(floorf((rect.left + rect.right) / 2),
		floorf((rect.top + rect.bottom) / 2));
}


// The screen point in the middle of an item, read under its menu's lock.
BPoint
ScreenPointOf(BMenuItem* item)
{
	// The item must be in a menu that is attached to a window, so for an item of a submenu, open
	// that menu first; otherwise the lock fails and there is no screen position to convert to.
	BMenu* menu = item->Menu();
	EXPECT_TRUE(menu->LockLooper());
	BPoint point = menu->ConvertToScreen(CenterOf(item->Frame()));
	menu->UnlockLooper();
	return point;
}


bool
IsOpen(BMenu* menu)
{
	// A menu can be locked only while it belongs to a window, and a submenu has one only while it
	// is open. The answer is momentary, so callers let the display go idle first.
	if (!menu->LockLooper())
		return false;
	menu->UnlockLooper();
	return true;
}


void
ClickAt(BPoint where)
{
	// Waits after the click so that callers see its outcome rather than a half-handled press or
	// release.
	Display::Default().Click(where);
	Display::Default().WaitIdle();
}


class MenuTrackingTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Fixes the room for the absolute points used below, such as the desktop at (620, 460).
		Display::Default().SetScreenSize(640, 480);
		BPrivate::Clock::Default().SetMode(BPrivate::Clock::kVirtual);

		fWindow = new LoggingWindow(BRect(100, 100, 399, 299), &fWindowLog);
		fBar = new BMenuBar(BRect(0, 0, 299, 19), "bar");
		fMenu = new BMenu("Colours");
		fMenu->SetRadioMode(true);
		// The order of adding sets the indexes: the colours are 0 to 2, the separator 3 and Off 4.
		// The codes begin with 't', which is what the logging window and handler keep.
		fRed = Add("Red", 'tred');
		fGreen = Add("Green", 'tgrn');
		fBlue = Add("Blue", 'tblu');
		fMenu->AddItem(new BSeparatorItem());
		fOff = Add("Off", 'toff');
		fOff->SetEnabled(false);
		fRed->SetMarked(true);

		fItem = new HighlightRecorder(fMenu);
		// The bar now owns the item, and the item owns fMenu, so both go with the window unless a
		// test removes the item.
		fBar->AddItem(fItem);
		fWindow->AddChild(fBar);
		fHandler = new LoggingHandler(&fHandlerLog);
		// Being added to the window does not make it a target: messages reach it only after a test
		// sets it as one.
		fWindow->AddHandler(fHandler);
		fWindow->Show();
		Display::Default().WaitIdle();
	}

	void TearDown() override
	{
		// The pointer is NULL after the test that closes the window itself.
		if (fWindow != NULL && fWindow->Lock()) {
			// Taken out before Quit destroys the window, so the handler can then be deleted
			// separately with no looper still holding it.
			fWindow->RemoveHandler(fHandler);
			fWindow->Quit();
		}
		delete fHandler;
		Display::Default().WaitIdle();
	}

	BMenuItem* Add(const char* label, uint32 what)
	{
		BMenuItem* item = new BMenuItem(label, new BMessage(what));
		fMenu->AddItem(item);
		return item;
	}

	void Open()
	{
		// A click on the bar item toggles its menu, so call this only while it is closed. A failed
		// assertion here leaves this helper, not the test that called it.
		ClickAt(ScreenPointOf(fItem));
		ASSERT_TRUE(IsOpen(fMenu));
	}

	// The window and the handler keep pointers to these logs, which as members of the fixture last
	// beyond TearDown.
	MessageLog fWindowLog;
	MessageLog fHandlerLog;
	LoggingWindow* fWindow;
	BMenuBar* fBar;
	BMenu* fMenu;
	HighlightRecorder* fItem;
	LoggingHandler* fHandler;
	BMenuItem* fRed;
	BMenuItem* fGreen;
	BMenuItem* fBlue;
	BMenuItem* fOff;
};

}	// namespace


// A floating window that shows up while a menu is open, over it: the
// menu stays in front, on the screen as in the stacking.
TEST_F(MenuTrackingTest, OpenMenuStaysAboveFloatingWindowsShownAfterIt)
{
	Open();
	ASSERT_TRUE(fMenu->LockLooper());
	BWindow* menuWindow = fMenu->Window();
	BRect menuFrame = menuWindow->Frame();
	fMenu->UnlockLooper();

	// Uses the menu's exact frame, so wherever this window came out on top the red would show
	// within the area counted below.
	BWindow* floating = new BWindow(menuFrame, "floating",
		B_NO_BORDER_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL, B_AVOID_FOCUS);
	BView* red = new BView(floating->Bounds(), "red", B_FOLLOW_ALL,
		B_WILL_DRAW);
	red->SetViewColor(255, 0, 0);
	floating->AddChild(red);
	floating->Show();
	Display::Default().WaitIdle();

	std::vector<BWindow*> stack = Display::Default().WindowsBackToFront();
	EXPECT_EQ(stack.back(), menuWindow);
	std::vector<uint32> pixels;
	int32 width = 0;
	int32 height = 0;
	Display::Default().Compose(pixels, &width, &height);
	int32 redShown = 0;
	for (int32 y = (int32)menuFrame.top; y <= (int32)menuFrame.bottom; y++) {
		// Both edges are inclusive, and the pixels run row by row: on a 640 wide screen the point
		// (104, 121) is at 121 * 640 + 104 = 77544.
		for (int32 x = (int32)menuFrame.left; x <= (int32)menuFrame.right; x++)
			redShown += pixels[(size_t)y * width + x] == 0xffff0000u;
	}
	EXPECT_EQ(redShown, 0) << "the floating window covers the open menu";

	ASSERT_TRUE(floating->Lock());
	// Quit is called with the lock held and destroys the window, so no Unlock follows.
	floating->Quit();
	Display::Default().WaitIdle();
}


TEST_F(MenuTrackingTest, ClickOpensBelowTheItemAndChoosingClosesEverything)
{
	EXPECT_FALSE(IsOpen(fMenu));
	// The baseline for the count: one more while the menu is open, the same again once it has
	// closed.
	int32 windowsBefore = Display::Default().CountWindows();

	Open();
	EXPECT_EQ(fItem->Calls(), std::vector<bool>({true}));
	EXPECT_EQ(Display::Default().CountWindows(), windowsBefore + 1);

	// The submenu's window: borderless, floating, just below the item.
	ASSERT_TRUE(fWindow->Lock());
	BPoint below = fBar->ConvertToScreen(fItem->Frame().LeftBottom());
	fWindow->Unlock();
	ASSERT_TRUE(fMenu->LockLooper());
	BWindow* menuWindow = fMenu->Window();
	BRect frame = menuWindow->Frame();
	EXPECT_EQ(menuWindow->Look(), B_NO_BORDER_WINDOW_LOOK);
	EXPECT_EQ(menuWindow->Feel(), B_FLOATING_ALL_WINDOW_FEEL);
	EXPECT_EQ(frame.Width(), fMenu->Bounds().Width());
	fMenu->UnlockLooper();
	EXPECT_EQ(frame.left, below.x);
	// The item's bottom is its last row, inclusive, so the menu's window begins one row further
	// down.
	EXPECT_EQ(frame.top, below.y + 1);
	std::vector<BWindow*> stack = Display::Default().WindowsBackToFront();
	EXPECT_EQ(stack.back(), menuWindow);

	ClickAt(ScreenPointOf(fGreen));

	EXPECT_TRUE(fGreen->IsMarked());
	EXPECT_FALSE(fRed->IsMarked());
	EXPECT_EQ(fMenu->FindMarked(), fGreen);
	EXPECT_FALSE(IsOpen(fMenu));
	EXPECT_EQ(Display::Default().CountWindows(), windowsBefore);
	EXPECT_EQ(fItem->Calls(), std::vector<bool>({true, false}));

	// No target: the bar's window gets a copy, and the item keeps its own.
	std::vector<BMessage> messages = fWindowLog.Messages();
	// Ends the test if the count is wrong, since the lines below index the first message.
	ASSERT_EQ(messages.size(), 1u);
	EXPECT_EQ(messages[0].what, (uint32)'tgrn');
	void* source = NULL;
	EXPECT_EQ(messages[0].FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, fGreen);
	ASSERT_NE(fGreen->Message(), nullptr);
	// Details added on sending belong in the copy; the item's own message must stay as it was
	// made, ready for the next choice.
	EXPECT_FALSE(fGreen->Message()->HasInt32("index"));
	EXPECT_TRUE(fHandlerLog.Messages().empty());

	// It opens again after closing.
	Open();
	ClickAt(ScreenPointOf(fRed));
	EXPECT_TRUE(fRed->IsMarked());
	EXPECT_FALSE(IsOpen(fMenu));
	EXPECT_EQ(fItem->Calls(), std::vector<bool>({true, false, true, false}));
}


TEST_F(MenuTrackingTest, PressInTheBarAndReleaseOnAnItemChoosesIt)
{
	ASSERT_TRUE(fWindow->Lock());
	// Diverts only Blue, so its message must appear in the handler's log and leave the window's
	// log empty.
	fBlue->SetTarget(fHandler);
	fWindow->Unlock();

	Display& display = Display::Default();
	display.MovePointer(ScreenPointOf(fItem));
	// Pressed without a release: the menu has to open on the press alone for the drag that
	// follows.
	display.PressButtons(B_PRIMARY_MOUSE_BUTTON);
	display.WaitIdle();
	ASSERT_TRUE(IsOpen(fMenu));
	BPoint blue = ScreenPointOf(fBlue);
	// Two moves, so that the pointer travels within the menu before the button is let go over the
	// item.
	display.MovePointer(BPoint(blue.x, blue.y - 3));
	display.MovePointer(blue);
	display.ReleaseButtons(B_PRIMARY_MOUSE_BUTTON);
	display.WaitIdle();

	EXPECT_TRUE(fBlue->IsMarked());
	EXPECT_FALSE(fRed->IsMarked());
	EXPECT_FALSE(IsOpen(fMenu));
	EXPECT_EQ(fItem->Calls(), std::vector<bool>({true, false}));
	std::vector<BMessage> messages = fHandlerLog.Messages();
	ASSERT_EQ(messages.size(), 1u);
	EXPECT_EQ(messages[0].what, (uint32)'tblu');
	EXPECT_TRUE(fWindowLog.Messages().empty());
}


TEST_F(MenuTrackingTest, DisabledItemsAndSeparatorsAreNotChosen)
{
	Open();
	ClickAt(ScreenPointOf(fOff));
	// Index 3 is the separator. This click also needs the menu to have survived the one on the
	// disabled item.
	ClickAt(ScreenPointOf(fMenu->ItemAt(3)));
	EXPECT_TRUE(IsOpen(fMenu));
	EXPECT_TRUE(fRed->IsMarked());
	EXPECT_FALSE(fOff->IsMarked());
	EXPECT_TRUE(fWindowLog.Messages().empty());
	EXPECT_EQ(fItem->Calls(), std::vector<bool>({true}));
}


TEST_F(MenuTrackingTest, ClickOutsideOrOnTheOpenItemClosesWithoutChoosing)
{
	MessageLog otherLog;
	// Lies clear of the main window, which ends at (399, 299), so the point (500, 350) falls in
	// this one alone.
	BWindow* other = new LoggingWindow(BRect(450, 300, 549, 399), &otherLog);
	other->Show();
	Display::Default().WaitIdle();

	ASSERT_TRUE(fWindow->Lock());
	BPoint barEnd = fBar->ConvertToScreen(BPoint(fBar->Bounds().right - 2, 5));
	BPoint inWindow = fWindow->ConvertToScreen(BPoint(150, 120));
	fWindow->Unlock();

	struct Case {
		const char* name;
		BPoint where;
	};
	// The points are worked out before the first opening and reused, as the bar does not move
	// between rounds.
	for (Case c : {Case{"the open item", ScreenPointOf(fItem)},
			 Case{"the empty end of the bar", barEnd},
			 Case{"the bar's window below the bar", inWindow},
			 Case{"another window", BPoint(500, 350)},
			 Case{"the desktop", BPoint(620, 460)}}) {
		SCOPED_TRACE(c.name);
		// The recorder is not reset between rounds, so each round looks only at the two calls it
		// added: on, then off.
		size_t callsBefore = fItem->Calls().size();
		Open();
		ClickAt(c.where);
		EXPECT_FALSE(IsOpen(fMenu));
		std::vector<bool> calls = fItem->Calls();
		ASSERT_EQ(calls.size(), callsBefore + 2);
		EXPECT_TRUE(calls[callsBefore]);
		EXPECT_FALSE(calls[callsBefore + 1]);
	}
	EXPECT_TRUE(fRed->IsMarked());
	EXPECT_TRUE(fWindowLog.Messages().empty());

	// The window points to a log local to this test, so it must go before the test returns.
	ASSERT_TRUE(other->Lock());
	other->Quit();
}


TEST_F(MenuTrackingTest, PressInTheBarAndReleaseElsewhereCloses)
{
	Display& display = Display::Default();
	display.MovePointer(ScreenPointOf(fItem));
	display.PressButtons(B_PRIMARY_MOUSE_BUTTON);
	display.WaitIdle();
	ASSERT_TRUE(IsOpen(fMenu));
	// Over the bare desktop, outside the window as well as the menu.
	display.MovePointer(BPoint(600, 450));
	display.ReleaseButtons(B_PRIMARY_MOUSE_BUTTON);
	display.WaitIdle();

	EXPECT_FALSE(IsOpen(fMenu));
	EXPECT_EQ(fItem->Calls(), std::vector<bool>({true, false}));
	EXPECT_TRUE(fRed->IsMarked());
	EXPECT_TRUE(fWindowLog.Messages().empty());
}


TEST_F(MenuTrackingTest, RemovingTheOpenItemClosesItsMenu)
{
	Open();
	ASSERT_TRUE(fWindow->Lock());
	// Removal has to close the menu and turn the highlight off while the item still exists.
	EXPECT_TRUE(fBar->RemoveItem(fItem));
	fWindow->Unlock();
	EXPECT_FALSE(IsOpen(fMenu));
	EXPECT_EQ(fItem->Calls(), std::vector<bool>({true, false}));
	// Removal hands the item back to the test, so the window will not delete it; its menu goes
	// with it.
	delete fItem;
}


TEST_F(MenuTrackingTest, MenuFieldShowsTheMarkedLabelAndOpensItsMenu)
{
	BMenu* menu = new BMenu("Palette");
	BMenuItem* fire = new BMenuItem("Fire", new BMessage('tfir'));
	BMenuItem* ice = new BMenuItem("Ice", new BMessage('tice'));
	menu->AddItem(fire);
	menu->AddItem(ice);
	ice->SetMarked(true);
	menu->SetLabelFromMarked(true);

	ASSERT_TRUE(fWindow->Lock());
	BMenuField* field = new BMenuField(BRect(10, 40, 180, 59), "palette",
		"Palette: ", menu);
	fWindow->AddChild(field);
	// Sets the target of the items already in the menu, so it comes after both have been added.
	menu->SetTargetForItems(fHandler);
	BMenuItem* fieldItem = field->MenuItem();
	ASSERT_NE(fieldItem, nullptr);
	EXPECT_EQ(fieldItem->Submenu(), menu);
	EXPECT_EQ(field->Menu(), menu);
	EXPECT_STREQ(fieldItem->Label(), "Ice");
	EXPECT_GT(field->Divider(), field->StringWidth("Palette: "));
	// The field holds a menu bar of its own, starting where the label's part ends.
	EXPECT_EQ(field->MenuBar()->Frame().left, field->Divider());
	// The window's key menu bar stays the real one.
	EXPECT_EQ(fWindow->KeyMenuBar(), fBar);
	// The window's thread needs this lock to handle the click, so it is released before the
	// pointer is used.
	fWindow->Unlock();

	ClickAt(ScreenPointOf(fieldItem));
	ASSERT_TRUE(IsOpen(menu));
	ClickAt(ScreenPointOf(fire));

	EXPECT_FALSE(IsOpen(menu));
	EXPECT_TRUE(fire->IsMarked());
	EXPECT_FALSE(ice->IsMarked());
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_STREQ(fieldItem->Label(), "Fire");
	fWindow->Unlock();
	std::vector<BMessage> messages = fHandlerLog.Messages();
	ASSERT_EQ(messages.size(), 1u);
	EXPECT_EQ(messages[0].what, (uint32)'tfir');
}


TEST_F(MenuTrackingTest, MenuFieldOpensOnAClickAnywhereRightOfTheDivider)
{
	BMenu* menu = new BMenu("Palette");
	menu->AddItem(new BMenuItem("Ice", new BMessage('tice')));
	ASSERT_TRUE(fWindow->Lock());
	BMenuField* field = new BMenuField(BRect(10, 40, 180, 59), "palette",
		"Palette: ", menu);
	fWindow->AddChild(field);
	BRect bounds = field->Bounds();
	// Converted from the inner bar's coordinates to the field's, in which the points below are
	// given.
	float itemRight = field->MenuBar()
						  ->ConvertToParent(
							  field->MenuItem()->Frame().RightTop())
						  .x;
	float middle = floorf((bounds.top + bounds.bottom) / 2);
	struct Case {
		BPoint where;
		bool opens;
	} cases[] = {
		// Past the item's label, up to the field's right and bottom edges.
		{BPoint(itemRight + 20, middle), true},
		{BPoint(bounds.right, bounds.bottom), true},
		{BPoint(field->Divider(), bounds.top), true},
		// The field's own label is not the menu.
		{BPoint(field->Divider() - 3, middle), false},
	};
	// Changes the points in place, by reference, from the field's coordinates to the screen's
	// while the window is locked.
	for (Case& c : cases)
		c.where = field->ConvertToScreen(c.where);
	fWindow->Unlock();
	// Makes sure the first point really is inside the field; a longer label or a narrower field
	// could push it out.
	ASSERT_LT(itemRight + 20, bounds.right);

	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.where.x << "," << c.where.y);
		ClickAt(c.where);
		EXPECT_EQ(IsOpen(menu), c.opens);
		// The closing click also leaves the menu shut for the next case, which expects its own
		// click to open it.
		if (c.opens) {
			// A second click there closes it again.
			ClickAt(c.where);
			EXPECT_FALSE(IsOpen(menu));
		}
	}
}


TEST_F(MenuTrackingTest, ClosingTheWindowWithAnOpenMenuClosesIt)
{
	int32 windowsBefore = Display::Default().CountWindows();
	Open();
	ASSERT_TRUE(fWindow->Lock());
	// Done here as TearDown would do it, since the window will be gone by then; the handler must
	// be out before Quit.
	fWindow->RemoveHandler(fHandler);
	fWindow->Quit();
	delete fHandler;
	// TearDown deletes this pointer unconditionally, which is harmless for NULL but not for a
	// handler already deleted.
	fHandler = NULL;
	Display::Default().WaitIdle();
	// The bar, its item and its menu went with the window, the menu's
	// window too.
	EXPECT_EQ(Display::Default().CountWindows(), windowsBefore - 1);
	// Tells TearDown not to lock a window that no longer exists.
	fWindow = NULL;
}


// A panel outside the menus asks the bar to choose: the same as a click,
// and only for an item of the bar's own menus that can be chosen.
TEST_F(MenuTrackingTest, ChoiceFromOutsideIsCarriedOutAsAClick)
{
	// Sends only the item's address, as a message to the bar, and waits until it has been dealt
	// with.
	auto choose = [&](const void* item) {
		BMessage message(BPrivate::kMsgChooseItem);
		message.AddPointer("item", item);
		ASSERT_EQ(BMessenger(fBar, fWindow).SendMessage(&message), B_OK);
		Display::Default().WaitIdle();
	};
	choose(fBlue);
	EXPECT_TRUE(fBlue->IsMarked());
	EXPECT_FALSE(fRed->IsMarked());
	EXPECT_FALSE(IsOpen(fMenu));
	// The menu is closed again by now, yet the bar item was highlighted and released once, as for
	// a choice made by clicking.
	EXPECT_EQ(fItem->Calls(), std::vector<bool>({true, false}));
	std::vector<BMessage> messages = fWindowLog.Messages();
	ASSERT_EQ(messages.size(), 1u);
	EXPECT_EQ(messages[0].what, (uint32)'tblu');

	// A disabled item, the bar's own item, and one that is no item of its
	// menus (gone, say) change nothing.
	BMenuItem stranger("Stranger", new BMessage('tstr'));
	// The last address is a vector, not an item at all, so the bar has to compare the pointer with
	// its own items before reading through it.
	for (const void* item : {(const void*)fOff, (const void*)fItem,
			 (const void*)&stranger, (const void*)&messages}) {
		choose(item);
	}
	EXPECT_TRUE(fBlue->IsMarked());
	// The stranger's code begins with 't' too, so if its message had reached the window the log
	// would have grown.
	EXPECT_EQ(fWindowLog.Messages().size(), 1u);
	EXPECT_EQ(fItem->Calls(), std::vector<bool>({true, false}));
}
