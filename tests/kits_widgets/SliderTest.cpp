// A slider on the virtual screen: dragged, clicked and keyed.
#include <Message.h>
#include <Slider.h>

#include "WidgetWindow.h"

#include <vector>


namespace {

class SliderTest : public WidgetTest {
protected:
	void SetUp() override
	{
		WidgetTest::SetUp();
		fSlider = new BSlider(BRect(10, 10, 210, 39), "volume", NULL,
			new BMessage('tset'), 0, 100);
		fSlider->SetModificationMessage(new BMessage('tmod'));
		// The key and wheel test counts on this step: RIGHT takes 50 to 55.
		fSlider->SetKeyIncrementValue(5);
		fWindow->AddChild(fSlider);
		Show();
		ASSERT_TRUE(fWindow->Lock());
		// Read once the window is shown; At and the drag distances are worked out from this copy.
		fBar = fSlider->BarFrame();
		fWindow->Unlock();
	}

	// The point on the bar for a value.
	BPoint At(int32 value)
	{
		// Assumes the limits 0 to 100 given in SetUp. On a bar 180 wide, the value 25 lies 45 to
		// the right of its left edge.
		return BPoint(fBar.left + fBar.Width() * value / 100,
			(fBar.top + fBar.bottom) / 2);
	}

	int32 Value()
	{
		EXPECT_TRUE(fWindow->Lock());
		int32 value = fSlider->Value();
		fWindow->Unlock();
		return value;
	}

	std::vector<int32> Values(uint32 what)
	{
		std::vector<int32> values;
		for (const BMessage& message : Messages(what)) {
			int32 value;
			EXPECT_EQ(message.FindInt32("be:value", &value), B_OK);
			values.push_back(value);
		}
		return values;
	}

	BSlider* fSlider;
	BRect fBar;
};

}	// namespace


TEST_F(SliderTest, DragTellsEveryChangeAndTheReleaseSetsTheValue)
{
	// A press on the bar takes the thumb there, the drag carries it past
	// the end, where it stops.
	Drag(fSlider, At(20), {At(40), At(40), At(60), At(100) + BPoint(50, 30)});
	EXPECT_EQ(Value(), 100);
	// The press itself reports 20. The second move to 40 changes nothing and sends nothing, and
	// the point beyond the end counts as 100.
	EXPECT_EQ(Values('tmod'), std::vector<int32>({20, 40, 60, 100}));
	EXPECT_EQ(Values('tset'), std::vector<int32>({100}));

	// Taken by the thumb, it does not jump to the pointer.
	ASSERT_TRUE(fWindow->Lock());
	fSlider->SetValue(50);
	BRect thumb = fSlider->ThumbFrame();
	fWindow->Unlock();
	// Grabs the thumb near its right edge, away from its centre. A tenth of the bar's width is ten
	// values, so 50 must become exactly 60, without the grab's offset added.
	BPoint grab(thumb.right - 1, (thumb.top + thumb.bottom) / 2);
	Drag(fSlider, grab, {grab + BPoint(fBar.Width() / 10, 0)});
	EXPECT_EQ(Value(), 60);

	// A click where it already is says nothing.
	Click(fSlider, At(60));
	// The log still holds the first drag's 100. Neither SetValue(50) nor the last click added a
	// message.
	EXPECT_EQ(Values('tset'), std::vector<int32>({100, 60}));
}


TEST_F(SliderTest, KeysAndWheelStepByTheIncrementWithinTheLimits)
{
	Click(fSlider, At(50));
	Type("RIGHT");
	Type("UP");
	Type("LEFT");
	Type("END");
	Type("RIGHT");
	Type("HOME");
	EXPECT_EQ(Value(), 0);
	// A negative turn raises the value: two steps of 5 from 0 give 10.
	BPrivate::Display::Default().TurnWheel(0, -2);
	Idle();
	EXPECT_EQ(Value(), 10);
	// The RIGHT after END is missing here because the value was already at its maximum.
	EXPECT_EQ(Values('tset'), std::vector<int32>({50, 55, 60, 55, 100, 0, 10}));
}


TEST_F(SliderTest, DisabledIgnoresMouseAndKeys)
{
	ASSERT_TRUE(fWindow->Lock());
	fSlider->SetValue(30);
	// Focus is given before disabling, so that the key press is aimed at the slider.
	fSlider->MakeFocus(true);
	fSlider->SetEnabled(false);
	fWindow->Unlock();
	Click(fSlider, At(80));
	Type("RIGHT");
	EXPECT_EQ(Value(), 30);
	EXPECT_TRUE(fLog.Messages().empty());
}


TEST_F(SliderTest, ThumbAndFillAreDrawnAtTheValue)
{
	rgb_color fill = make_color(200, 0, 0);
	ASSERT_TRUE(fWindow->Lock());
	fSlider->UseFillColor(true, &fill);
	fSlider->SetValue(75);
	BRect thumb = fSlider->ThumbFrame();
	fWindow->Unlock();
	EXPECT_NEAR((thumb.left + thumb.right) / 2, At(75).x, 1);
	EXPECT_EQ(Pixel(fSlider, At(40)), Argb(fill));
	EXPECT_NE(Pixel(fSlider, At(90)), Argb(fill));
	EXPECT_NE(Pixel(fSlider, At(75)), Argb(fill)) << "the thumb covers it";

	ASSERT_TRUE(fWindow->Lock());
	// Lowering the maximum pulls the value from 75 down to 50. Position is a fraction of the
	// range, so it is then 1.
	fSlider->SetLimits(0, 50);
	EXPECT_EQ(fSlider->Value(), 50);
	EXPECT_FLOAT_EQ(fSlider->Position(), 1);
	fWindow->Unlock();
}
