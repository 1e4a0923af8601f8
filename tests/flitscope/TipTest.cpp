// The window of a live instance under the virtual clock: following the
// pointer and the title tip's cycle, pulse by pulse.

#include <gtest/gtest.h>

#include <Display.h>
#include <Message.h>
#include <Messenger.h>

#include <math.h>

#include <memory>
#include <string>

#include "FlitscopePlugin.h"
#include "Instance.h"


namespace {

const BPoint kOffset(14, 23);


class FlitscopeTipTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		UseVirtualClock();
		fPointer = BPoint(120, 80);
		BPrivate::Display::Default().MovePointer(fPointer);
		fInstance = std::make_unique<Instance>(fFolder);
	}

	void TearDown() override
	{
		fInstance.reset();
	}

	// One pulse with the pointer somewhere new; the window must be at the
	// pointer's offset after it, whatever the tip does.
	void Pulse()
	{
		fPointer = BPoint(100 + (fPulses * 37) % 300, 60 + (fPulses * 13) % 200);
		fPulses++;
		BPrivate::Display::Default().MovePointer(fPointer);
		OnePulse();
		EXPECT_EQ(fInstance->WindowFrame().LeftTop(), fPointer + kOffset)
			<< "after pulse " << fPulses;
	}

	float Width() { return fInstance->WindowFrame().Width(); }
	int Phase() { return fInstance->Phase(); }

	// A title whose measured width lies in (low, high].
	std::string TitleOfWidth(float low, float high)
	{
		// Three glyph widths, so that any narrow range can be hit.
		for (int middle = 0; middle < 4; middle++) {
			for (int wide = 0; wide < 40; wide++) {
				for (int narrow = 0; narrow < 20; narrow++) {
					std::string title = "Tune " + std::string(wide, 'm')
						+ std::string(middle, 'e') + std::string(narrow, 'i');
					float width = fInstance->TitleWidth(title.c_str());
					if (width > low && width <= high)
						return title;
				}
			}
		}
		ADD_FAILURE() << "no title between " << low << " and " << high;
		return "";
	}

	AddOnFolder fFolder;
	std::unique_ptr<Instance> fInstance;
	BPoint fPointer;
	int fPulses = 0;
};

}	// namespace


TEST_F(FlitscopeTipTest, WindowStartsClosedAndFollowsThePointer)
{
	EXPECT_EQ(fInstance->WindowFrame(), BRect(10, 10, 43, 25));
	for (int i = 0; i < 5; i++)
		Pulse();
	EXPECT_EQ(Width(), 33);
	EXPECT_EQ(fInstance->WindowFrame().Height(), 15);
	EXPECT_EQ(Phase(), 0);
}


TEST_F(FlitscopeTipTest, CycleLengthsFollowTheTitleWidth)
{
	struct Row {
		const char* what;
		float low;
		float high;
		int opening;
		int closing;
		int total;
	} rows[] = {
		{"empty", -1, 0, 1, 1, 13},
		{"about 100", 81, 109, 4, 4, 19},
		{"about 200", 199, 201, 8, 7, 26},
		{"290 or more", 290, 2000, 11, 10, 32},
	};

	for (const Row& row : rows) {
		SCOPED_TRACE(row.what);
		std::string title = row.low < 0 ? std::string()
			: row.low >= 290 ? std::string(80, 'W') : TitleOfWidth(row.low, row.high);
		const float width = fInstance->TitleWidth(title.c_str());
		const float target = fminf(width, 290) + 44;
		int opening = 1;
		while (33 + 30 * opening < target)
			opening++;
		int closing = 1;
		while ((target - 1) - 30 * closing > 34)
			closing++;
		// The formula and the table agree on this width.
		ASSERT_EQ(opening, row.opening) << "width " << width;
		ASSERT_EQ(closing, row.closing) << "width " << width;

		fInstance->FileChange(title.c_str());
		ASSERT_EQ(Phase(), 1);

		int pulses = 0;
		for (int i = 1; i < opening; i++) {
			Pulse();
			pulses++;
			EXPECT_EQ(Phase(), 1);
			EXPECT_FLOAT_EQ(Width(), 33 + 30 * i);
		}
		Pulse();
		pulses++;
		EXPECT_EQ(Phase(), 13);
		EXPECT_FLOAT_EQ(Width(), target - 1);

		for (int phase = 12; phase >= 2; phase--) {
			Pulse();
			pulses++;
			EXPECT_EQ(Phase(), phase);
			EXPECT_FLOAT_EQ(Width(), target - 1);
		}
		for (int i = 1; i < closing; i++) {
			Pulse();
			pulses++;
			EXPECT_EQ(Phase(), 2);
			EXPECT_FLOAT_EQ(Width(), target - 1 - 30 * i);
		}
		Pulse();
		pulses++;
		EXPECT_EQ(Phase(), 0);
		EXPECT_EQ(Width(), 33);
		EXPECT_EQ(pulses, row.total);

		Pulse();
		EXPECT_EQ(Width(), 33);
	}
}


TEST_F(FlitscopeTipTest, NewTitleWhileOpenOrClosing)
{
	const std::string wide(80, 'W');
	const std::string narrow = TitleOfWidth(81, 109);
	const float narrowTarget = fInstance->TitleWidth(narrow.c_str()) + 44;

	fInstance->FileChange(wide.c_str());
	for (int i = 0; i < 20 && Phase() != 13; i++)
		Pulse();
	Pulse();
	Pulse();
	ASSERT_EQ(Width(), 333);

	// Narrower while open: the very next pulse snaps to it.
	fInstance->FileChange(narrow.c_str());
	Pulse();
	EXPECT_EQ(Phase(), 13);
	EXPECT_FLOAT_EQ(Width(), narrowTarget - 1);

	// Wider while open: it grows step by step from where it is.
	fInstance->FileChange(wide.c_str());
	Pulse();
	EXPECT_EQ(Phase(), 1);
	EXPECT_FLOAT_EQ(Width(), narrowTarget - 1 + 30);

	for (int i = 0; i < 40 && Phase() != 2; i++)
		Pulse();
	Pulse();
	Pulse();
	ASSERT_EQ(Phase(), 2);
	const float closingWidth = Width();
	ASSERT_FLOAT_EQ(closingWidth, 333 - 60);

	// While closing: it grows again from its present width.
	fInstance->FileChange(wide.c_str());
	Pulse();
	EXPECT_EQ(Phase(), 1);
	EXPECT_FLOAT_EQ(Width(), closingWidth + 30);
	// 333 is one short of the widest target, so one more pulse opens it.
	Pulse();
	EXPECT_EQ(Phase(), 1);
	EXPECT_EQ(Width(), 333);
	Pulse();
	EXPECT_EQ(Phase(), 13);
	EXPECT_EQ(Width(), 333);
}


TEST_F(FlitscopeTipTest, SwitchedOffTipFinishesItsCycleAndStaysShut)
{
	fInstance->FileChange("Song");
	Pulse();
	BMessage off('SetT');
	off.AddInt32("be:value", 0);
	BMessenger(fInstance->View()).SendMessage(&off);

	int pulses = 1;
	while (Phase() != 0 && pulses < 40) {
		Pulse();
		pulses++;
	}
	EXPECT_GE(pulses, 13);
	EXPECT_EQ(Width(), 33);

	fInstance->FileChange("Next Song");
	Pulse();
	EXPECT_EQ(Phase(), 0);
	EXPECT_EQ(Width(), 33);
	FlitscopePlugin* view = fInstance->View();
	ASSERT_TRUE(view->LockLooper());
	EXPECT_STREQ(view->PlayingTitle().String(), "Next Song");
	view->UnlockLooper();
}
