// The window of a live instance under the virtual clock: following the
// pointer and the title tip's cycle, pulse by pulse.

#include <gtest/gtest.h>

#include <Display.h>
#include <Font.h>
#include <Message.h>
#include <Messenger.h>

#include <math.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

	// The window's pixels in columns left to right, row by row.
	std::vector<uint32> Pixels(int32 left, int32 right)
	{
		std::vector<uint32> pixels;
		for (int32 y = 0; y < 16; y++) {
			for (int32 x = left; x <= right; x++)
				pixels.push_back(fInstance->PixelAt(x, y));
		}
		return pixels;
	}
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
			: row.low >= 290            ? std::string(80, 'W')
										: TitleOfWidth(row.low, row.high);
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


// The box is drawn only by audio buffers; no step of the tip may wipe it,
// and every step shows the tip's outline along the window's edges.
TEST_F(FlitscopeTipTest, BoxKeepsItsBarsWhileTheTipOpensAndCloses)
{
	const uint32 outline = 0xff000000;
	const uint32 background = 0xfff0f064;
	fFolder.Controller().SetAllMagnitudes(3000);
	// Drawn once the window has shown itself.
	fInstance->Sync();
	ASSERT_EQ(fInstance->Filter(), 0);
	const std::vector<uint32> box = Pixels(0, 33);
	ASSERT_GT(std::set<uint32>(box.begin(), box.end()).size(), 2u)
		<< "frame, background and bars";

	// Spaces draw nothing, so the tip is its outline on its background.
	const std::string title(80, ' ');
	fInstance->FileChange(title.c_str());
	int pulses = 0;
	bool opened = false;
	do {
		Pulse();
		fInstance->Sync();
		pulses++;
		SCOPED_TRACE(testing::Message() << "pulse " << pulses);
		EXPECT_EQ(Pixels(0, 33), box);

		const int32 right = (int32)Width();
		opened = opened || right > 33;
		for (int32 y = 0; y < 16; y++) {
			for (int32 x = 34; x <= right; x++) {
				const bool edge = y == 0 || y == 15 || x == right;
				ASSERT_EQ(fInstance->PixelAt(x, y), edge ? outline : background)
					<< "at " << x << ", " << y << " of width " << right;
			}
		}
	} while (Phase() != 0 && pulses < 60);
	EXPECT_TRUE(opened);
	EXPECT_EQ(Phase(), 0);
	EXPECT_GT(pulses, 14) << "several steps each way";
}


// Right of and below the pointer, unless that leaves part of the window off
// the screen: then left of it or above it, as far away.
TEST_F(FlitscopeTipTest, WindowStaysOnTheScreenAtEachEdgeAndCorner)
{
	BPrivate::Display& display = BPrivate::Display::Default();
	const BRect saved = display.ScreenFrame();

	struct Row {
		const char* where;
		int32 screenWidth;
		int32 screenHeight;
		BPoint pointer;
		BPoint corner;
	};
	auto check = [&](const Row& row) {
		SCOPED_TRACE(row.where);
		display.SetScreenSize(row.screenWidth, row.screenHeight);
		display.MovePointer(row.pointer);
		OnePulse();
		const BRect frame = fInstance->WindowFrame();
		EXPECT_EQ(frame.LeftTop(), row.corner);
		EXPECT_TRUE(BRect(0, 0, row.screenWidth - 1, row.screenHeight - 1)
						.Contains(frame))
			<< frame.left << ", " << frame.top;
	};

	const Row closed[] = {
		{"top left corner", 1280, 800, BPoint(0, 0), BPoint(14, 23)},
		{"top edge", 1280, 800, BPoint(640, 0), BPoint(654, 23)},
		{"top right corner", 1280, 800, BPoint(1279, 0), BPoint(1232, 23)},
		{"right edge", 1280, 800, BPoint(1279, 400), BPoint(1232, 423)},
		{"bottom right corner", 1280, 800, BPoint(1250, 780),
			BPoint(1203, 742)},
		{"bottom edge", 1280, 800, BPoint(640, 799), BPoint(654, 761)},
		{"bottom left corner", 1280, 800, BPoint(0, 799), BPoint(14, 761)},
		{"left edge", 1280, 800, BPoint(0, 400), BPoint(14, 423)},
		{"last place that fits", 1280, 800, BPoint(1232, 761),
			BPoint(1246, 784)},
		{"one pixel further", 1280, 800, BPoint(1233, 762), BPoint(1186, 724)},
	};
	for (const Row& row : closed)
		check(row);

	// The widest tip, 334 pixels.
	display.SetScreenSize(1280, 800);
	display.MovePointer(BPoint(400, 300));
	fInstance->FileChange(std::string(80, 'W').c_str());
	for (int i = 0; i < 20 && Phase() != 13; i++)
		OnePulse();
	ASSERT_EQ(Phase(), 13);
	ASSERT_EQ(Width(), 333);
	const Row open[] = {
		{"open, middle", 1280, 800, BPoint(400, 300), BPoint(414, 323)},
		{"open, right edge", 1280, 800, BPoint(1000, 400), BPoint(653, 423)},
		{"open, bottom right corner", 1280, 800, BPoint(1270, 790),
			BPoint(923, 752)},
		// Neither side has room: as far right as the screen allows.
		{"open, wider than either side", 640, 400, BPoint(320, 200),
			BPoint(306, 223)},
	};
	for (const Row& row : open)
		check(row);
	EXPECT_EQ(Width(), 333);

	display.SetScreenSize((int32)saved.Width() + 1, (int32)saved.Height() + 1);
}


TEST_F(FlitscopeTipTest, JapaneseTitleIsDrawnWithItsOwnGlyphsAndWidths)
{
	// Kanji and hiragana, which the default face does not have.
	const char* characters[] = {"\xe5\xa4\x9c", "\xe3\x81\xae", "\xe6\xb5\xb7"};
	const std::string title = std::string(characters[0]) + characters[1]
		+ characters[2];
	BFont font;
	std::vector<float> advances;
	float sum = 0;
	for (const char* character : characters) {
		advances.push_back(font.StringWidth(character));
		sum += advances.back();
		// A full-width glyph is about an em; the empty box is far narrower.
		EXPECT_GE(advances.back(), 9) << character;
	}
	const float width = fInstance->TitleWidth(title.c_str());
	EXPECT_FLOAT_EQ(width, sum);

	fInstance->FileChange(title.c_str());
	for (int i = 0; i < 20 && Phase() != 13; i++)
		Pulse();
	ASSERT_EQ(Phase(), 13);
	EXPECT_FLOAT_EQ(Width(), width + 44 - 1);

	// Each character's cell holds ink of its own.
	std::vector<std::vector<uint32>> cells;
	float left = 37;
	for (float advance : advances) {
		std::vector<uint32> cell;
		for (int32 y = 1; y < 15; y++) {
			for (int32 x = (int32)left; x < (int32)(left + advance); x++)
				cell.push_back(fInstance->PixelAt(x, y));
		}
		std::vector<uint32> shades(cell);
		std::sort(shades.begin(), shades.end());
		EXPECT_GT(std::unique(shades.begin(), shades.end()) - shades.begin(), 2)
			<< "no ink at " << left;
		cells.push_back(cell);
		left += advance;
	}
	EXPECT_NE(cells[0], cells[1]);
	EXPECT_NE(cells[1], cells[2]);
	for (int32 y = 1; y < 15; y++) {
		EXPECT_EQ(fInstance->PixelAt((int32)left + 2, y),
			fInstance->PixelAt((int32)left + 3, y))
			<< "ink past the title";
	}
}
