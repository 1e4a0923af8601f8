// A menu taller than the screen: its window ends at the screen's edge and
// the menu scrolls in it, by the arrows at its ends and by the wheel, so
// that every item can be reached and chosen.
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include <AppDefs.h>
#include <Clock.h>
#include <Display.h>

#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "MenuWindow.h"

#include <math.h>

#include <string>
#include <vector>

using BPrivate::Clock;
using BPrivate::Display;
using BPrivate::MenuWindow;


namespace {

const int32 kItems = 200;
const float kScreenHeight = 300;


class MenuScrollingTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		Display::Default().SetScreenSize(640, (int32)kScreenHeight);
		Clock::Default().SetMode(Clock::kVirtual);

		fWindow = new LoggingWindow(BRect(100, 40, 399, 239), &fLog);
		BMenuBar* bar = new BMenuBar(BRect(0, 0, 299, 19), "bar");
		fMenu = new BMenu("Palettes");
		for (int32 i = 0; i < kItems; i++) {
			BMessage* message = new BMessage('tpal');
			message->AddInt32("index", i);
			fMenu->AddItem(new BMenuItem(("Palette " + std::to_string(i)).c_str(),
				message));
		}
		fItem = new BMenuItem(fMenu);
		bar->AddItem(fItem);
		fWindow->AddChild(bar);
		fWindow->Show();
		Display::Default().WaitIdle();
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
		Display::Default().WaitIdle();
	}

	// Opens the menu with a click on its bar item.
	void Open()
	{
		ASSERT_TRUE(fWindow->Lock());
		BPoint where = fItem->Menu()->ConvertToScreen(
			fItem->Frame().LeftTop() + BPoint(4, 4));
		fWindow->Unlock();
		Click(where);
		ASSERT_TRUE(fMenu->LockLooper());
		fMenuWindow = dynamic_cast<MenuWindow*>(fMenu->Window());
		fMenu->UnlockLooper();
		ASSERT_NE(fMenuWindow, nullptr);
	}

	void Click(BPoint where)
	{
		Display::Default().Click(where);
		Display::Default().WaitIdle();
	}

	// Turned with the pointer over the menu's middle.
	void Wheel(float notches)
	{
		Display::Default().MovePointer(Center(MenuWindowFrame()));
		Display::Default().TurnWheel(0, notches);
		Display::Default().WaitIdle();
	}

	// Read under the menu's lock: where an item is on the screen, the
	// window's frame, the scroll.
	BRect ScreenFrameOf(int32 index)
	{
		EXPECT_TRUE(fMenu->LockLooper());
		BRect frame = fMenu->ConvertToScreen(fMenu->ItemAt(index)->Frame());
		fMenu->UnlockLooper();
		return frame;
	}

	BRect MenuWindowFrame()
	{
		EXPECT_TRUE(fMenu->LockLooper());
		BRect frame = fMenuWindow->Frame();
		fMenu->UnlockLooper();
		return frame;
	}

	float Scroll()
	{
		EXPECT_TRUE(fMenu->LockLooper());
		float scroll = fMenuWindow->MenuScroll();
		fMenu->UnlockLooper();
		return scroll;
	}

	// The index of every item chosen so far.
	std::vector<int32> Chosen()
	{
		std::vector<int32> chosen;
		for (const BMessage& message : fLog.Messages()) {
			int32 index = -1;
			message.FindInt32("index", &index);
			chosen.push_back(index);
		}
		return chosen;
	}

	static BPoint Center(BRect rect)
	{
		return BPoint(floorf((rect.left + rect.right) / 2),
			floorf((rect.top + rect.bottom) / 2));
	}

	MessageLog fLog;
	LoggingWindow* fWindow;
	BMenu* fMenu;
	BMenuItem* fItem;
	MenuWindow* fMenuWindow = NULL;
};

}	// namespace


TEST_F(MenuScrollingTest, TallMenuEndsAtTheScreenAndTheWheelReachesItsLastItem)
{
	Open();
	BRect frame = MenuWindowFrame();
	EXPECT_EQ(frame.bottom, kScreenHeight - 1);
	EXPECT_LT(frame.Height(), ScreenFrameOf(kItems - 1).bottom);
	// The first item shows below the upper arrow strip, past the border.
	EXPECT_EQ(ScreenFrameOf(0).top,
		frame.top + MenuWindow::kScrollerHeight + 1);
	EXPECT_EQ(Scroll(), 0);

	// Up at the top does nothing; down scrolls rows at a notch.
	Wheel(-1);
	EXPECT_EQ(Scroll(), 0);
	float row = ScreenFrameOf(1).top - ScreenFrameOf(0).top;
	Wheel(1);
	EXPECT_EQ(Scroll(), MenuWindow::kWheelRows * row);

	// Far past the end: stops with the last item and the border just
	// above the lower strip.
	Wheel(10 * kItems);
	BRect last = ScreenFrameOf(kItems - 1);
	EXPECT_EQ(last.bottom + 1, frame.bottom - MenuWindow::kScrollerHeight);
	Click(Center(last));
	EXPECT_EQ(Chosen(), std::vector<int32>({kItems - 1}));
}


TEST_F(MenuScrollingTest, PointerOnAnArrowScrollsUntilTheEnd)
{
	Open();
	BRect frame = MenuWindowFrame();
	BPoint down(frame.left + 20, frame.bottom - 2);
	BPoint up(frame.left + 20, frame.top + 2);

	// A row per pulse while the pointer rests on the lower arrow.
	Display::Default().MovePointer(down);
	Display::Default().WaitIdle();
	float row = ScreenFrameOf(1).top - ScreenFrameOf(0).top;
	Clock::Default().Advance(10 * MenuWindow::kScrollRate);
	float scrolled = Scroll();
	EXPECT_GE(scrolled, 9 * row);
	EXPECT_LE(scrolled, 11 * row);

	// Nothing moves while the pointer is elsewhere in the menu.
	Display::Default().MovePointer(Center(frame));
	Display::Default().WaitIdle();
	Clock::Default().Advance(10 * MenuWindow::kScrollRate);
	EXPECT_EQ(Scroll(), scrolled);

	// The upper arrow goes back to the top and stays there.
	Display::Default().MovePointer(up);
	Display::Default().WaitIdle();
	Clock::Default().Advance(30 * MenuWindow::kScrollRate);
	EXPECT_EQ(Scroll(), 0);
	EXPECT_EQ(ScreenFrameOf(0).top,
		frame.top + MenuWindow::kScrollerHeight + 1);
}


TEST_F(MenuScrollingTest, ItemsUnderTheArrowsAreNotChosen)
{
	// Press in the bar, release over the lower strip, under which an item
	// lies: nothing is chosen and the menu stays open.
	Display& display = Display::Default();
	ASSERT_TRUE(fWindow->Lock());
	BPoint bar = fItem->Menu()->ConvertToScreen(
		fItem->Frame().LeftTop() + BPoint(4, 4));
	fWindow->Unlock();
	display.MovePointer(bar);
	display.PressButtons(B_PRIMARY_MOUSE_BUTTON);
	display.WaitIdle();
	ASSERT_TRUE(fMenu->LockLooper());
	fMenuWindow = dynamic_cast<MenuWindow*>(fMenu->Window());
	fMenu->UnlockLooper();
	ASSERT_NE(fMenuWindow, nullptr);
	BRect frame = MenuWindowFrame();
	BPoint strip(frame.left + 20, frame.bottom - 2);
	display.MovePointer(strip);
	display.ReleaseButtons(B_PRIMARY_MOUSE_BUTTON);
	display.WaitIdle();
	EXPECT_TRUE(Chosen().empty());
	ASSERT_TRUE(fMenu->LockLooper());
	EXPECT_EQ(fMenu->Window(), fMenuWindow);
	fMenu->UnlockLooper();

	// A click on the strip scrolls, and chooses nothing either.
	float scroll = Scroll();
	Click(strip);
	EXPECT_TRUE(Chosen().empty());
	EXPECT_GT(Scroll(), scroll);
	ASSERT_TRUE(fMenu->LockLooper());
	EXPECT_EQ(fMenu->Window(), fMenuWindow);
	fMenu->UnlockLooper();
}


TEST_F(MenuScrollingTest, MenuThatFitsHasNoArrows)
{
	while (fMenu->CountItems() > 5) {
		ASSERT_TRUE(fWindow->Lock());
		delete fMenu->RemoveItem(fMenu->CountItems() - 1);
		fWindow->Unlock();
	}
	Open();
	BRect frame = MenuWindowFrame();
	// The whole menu, border and all.
	EXPECT_EQ(ScreenFrameOf(0).top, frame.top + 1);
	EXPECT_EQ(frame.bottom, ScreenFrameOf(4).bottom + 1);
	Wheel(3);
	EXPECT_EQ(Scroll(), 0);
}
