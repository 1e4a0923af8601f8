// A check box clicked on the virtual screen.
#include <CheckBox.h>
#include <Message.h>
#include <Window.h>

#include <Clock.h>
#include <Display.h>

#include <gtest/gtest.h>

#include "MenuTestSupport.h"

#include <AppDefs.h>

#include <math.h>

using BPrivate::Display;


namespace {

// Each test gets a new window with one check box. The window and a separate handler write to logs
// of their own, so a test can tell which of them received a message.
class CheckBoxTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		Display::Default().SetScreenSize(640, 480);
		BPrivate::Clock::Default().SetMode(BPrivate::Clock::kVirtual);
		fWindow = new LoggingWindow(BRect(50, 50, 249, 149), &fWindowLog);
		fCheckBox = new BCheckBox(BRect(10, 30, 180, 49), "useTT",
			"Show tooltip on song change", new BMessage('ttip'));
		fWindow->AddChild(fCheckBox);
		fHandler = new LoggingHandler(&fHandlerLog);
		fWindow->AddHandler(fHandler);
		fWindow->Show();
		// The window has to be up before a test sends it any input.
		Display::Default().WaitIdle();
	}

	void TearDown() override
	{
		if (fWindow->Lock()) {
			// The handler belongs to the fixture, so it leaves the window before the window quits
			// and is deleted afterwards. Quit disposes of the window and the check box in it.
			fWindow->RemoveHandler(fHandler);
			fWindow->Quit();
		}
		delete fHandler;
		Display::Default().WaitIdle();
	}

	// Turns a point in the check box into a screen position for the pointer: 6,10 becomes 50 + 10
	// + 6, 50 + 30 + 10, or 66,90. The lock is released before returning so that the window can
	// handle the click.
	BPoint Screen(BPoint where)
	{
		EXPECT_TRUE(fWindow->Lock());
		BPoint point = fCheckBox->ConvertToScreen(where);
		fWindow->Unlock();
		return point;
	}

	int32 Value()
	{
		EXPECT_TRUE(fWindow->Lock());
		int32 value = fCheckBox->Value();
		fWindow->Unlock();
		return value;
	}

	MessageLog fWindowLog;
	MessageLog fHandlerLog;
	LoggingWindow* fWindow;
	BCheckBox* fCheckBox;
	LoggingHandler* fHandler;
};


int32
ValueOf(const BMessage& message)
{
	// Neither on nor off, so a missing field also fails the caller's comparison.
	int32 value = -1;
	EXPECT_EQ(message.FindInt32("be:value", &value), B_OK);
	return value;
}

}	// namespace


TEST_F(CheckBoxTest, ClickTogglesAndSendsTheNewValueToTheTarget)
{
	ASSERT_TRUE(fWindow->Lock());
	// Setting the value from code must not send a message: exactly two are expected below, one for
	// each click.
	fCheckBox->SetValue(B_CONTROL_ON);
	fCheckBox->SetTarget(fHandler);
	fWindow->Unlock();

	Display::Default().Click(Screen(BPoint(6, 10)));
	Display::Default().WaitIdle();
	EXPECT_EQ(Value(), B_CONTROL_OFF);
	// A click far along the label toggles just like one near the left edge.
	Display::Default().Click(Screen(BPoint(120, 10)));
	Display::Default().WaitIdle();
	EXPECT_EQ(Value(), B_CONTROL_ON);

	std::vector<BMessage> messages = fHandlerLog.Messages();
	ASSERT_EQ(messages.size(), 2u);
	EXPECT_EQ(messages[0].what, (uint32)'ttip');
	EXPECT_EQ(ValueOf(messages[0]), B_CONTROL_OFF);
	EXPECT_EQ(ValueOf(messages[1]), B_CONTROL_ON);
	void* source = NULL;
	EXPECT_EQ(messages[0].FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, fCheckBox);
	int64 when = 0;
	EXPECT_EQ(messages[0].FindInt64("when", &when), B_OK);
	// The control's own message stays without the fields.
	EXPECT_TRUE(fCheckBox->Message()->IsEmpty());
	EXPECT_TRUE(fWindowLog.Messages().empty());
}


TEST_F(CheckBoxTest, WithoutTargetTheWindowGetsTheMessage)
{
	// The box starts off, so a single click must report on.
	Display::Default().Click(Screen(BPoint(6, 10)));
	Display::Default().WaitIdle();
	std::vector<BMessage> messages = fWindowLog.Messages();
	ASSERT_EQ(messages.size(), 1u);
	EXPECT_EQ(ValueOf(messages[0]), B_CONTROL_ON);
}


TEST_F(CheckBoxTest, ReleaseOutsideOrDisabledChangesNothing)
{
	Display& display = Display::Default();
	display.MovePointer(Screen(BPoint(6, 10)));
	display.PressButtons(B_PRIMARY_MOUSE_BUTTON);
	// The box is 20 pixels high, so 60 is below it but still inside the window. A press counts
	// only if it is released over the box.
	display.MovePointer(Screen(BPoint(6, 60)));
	display.ReleaseButtons(B_PRIMARY_MOUSE_BUTTON);
	display.WaitIdle();
	EXPECT_EQ(Value(), B_CONTROL_OFF);

	ASSERT_TRUE(fWindow->Lock());
	fCheckBox->SetEnabled(false);
	fWindow->Unlock();
	// The same click toggles an enabled box in the tests above.
	display.Click(Screen(BPoint(6, 10)));
	display.WaitIdle();
	EXPECT_EQ(Value(), B_CONTROL_OFF);
	EXPECT_TRUE(fWindowLog.Messages().empty());
}
