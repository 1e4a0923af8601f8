/*
 * Draws spectrum boxes into an offscreen canvas and checks the pixels. A box is 34 by 16: a
 * one-pixel frame around 32 bars, each one pixel wide and up to 14 high. The tests feed magnitudes
 * through Draw() and either read bar heights back with Levels() or compare colours pixel by pixel.
 * The fixture first fills the canvas with a sentinel colour, so that stray drawing shows.
 */
#include <gtest/gtest.h>

#include <View.h>

#include <algorithm>
#include <vector>

#include "BarLayout.h"
#include "Canvas.h"
#include "DefaultPalette.h"
#include "SpectrumBox.h"

namespace {

const rgb_color kSentinel = {1, 2, 3, 255};
// The background expected when a palette has only one colour.
const rgb_color kGrey = {158, 158, 158, 255};
const int32 kBars = 32;

// Which bar each magnitude entry feeds, from the table of bins per bar.
std::vector<int32>
BarOfEntry()
{
	struct {
		// Bars first to last each take bins entries in a row. The rows add up to 163 entries; bar
		// 5, for one, has only entry 10, and bar 31 has 153 to 162.
		int32 first, last, bins;
	} const rows[] = {{0, 4, 2}, {5, 5, 1}, {6, 8, 2}, {9, 11, 3}, {12, 14, 4},
		{15, 17, 5}, {18, 20, 6}, {21, 23, 7}, {24, 26, 8}, {27, 29, 9},
		{30, 31, 10}};
	std::vector<int32> bars;
	for (const auto& row : rows) {
		for (int32 bar = row.first; bar <= row.last; bar++)
			bars.insert(bars.end(), row.bins, bar);
	}
	return bars;
}


class SpectrumBoxTest : public ::testing::Test {
protected:
	SpectrumBoxTest()
		:
		fCanvas(40, 20),
		fOrigin(3, 2)
	{
		fCanvas.Fill(kSentinel);
	}

	void Draw(const uint16* magnitudes, const rgb_color* palette, int32 count)
	{
		DrawSpectrumBox(fCanvas.View(), fOrigin, magnitudes, palette, count);
	}

	uint32 BoxPixel(int32 x, int32 y) const
	{
		return fCanvas.Pixel((int32)fOrigin.x + x, (int32)fOrigin.y + y);
	}

	// Bar heights read back from the pixels: bar colours differ from the
	// background in the palette these tests use for it.
	std::vector<int32> Levels(rgb_color background) const
	{
		// Counts upwards from the bottom row, y = 14, to the first background pixel. The limit of
		// 14 stops below the frame at y = 0.
		std::vector<int32> levels;
		for (int32 bar = 0; bar < kBars; bar++) {
			int32 level = 0;
			while (level < 14
				&& BoxPixel(1 + bar, 14 - level) != Canvas::Argb(background)) {
				level++;
			}
			levels.push_back(level);
		}
		return levels;
	}

	bool Untouched() const
	{
		for (int32 y = 0; y < fCanvas.Height(); y++) {
			for (int32 x = 0; x < fCanvas.Width(); x++) {
				if (fCanvas.Pixel(x, y) != Canvas::Argb(kSentinel))
					return false;
			}
		}
		return true;
	}

	Canvas	fCanvas;
	BPoint	fOrigin;
};


// Frame, background, and one colour for all bar pixels, so that Levels() meets no background
// colour inside a bar.
const rgb_color kThree[] = {{200, 0, 0, 255}, {0, 0, 60, 255},
	{250, 250, 0, 255}};


TEST_F(SpectrumBoxTest, EachEntryFeedsTheBarOfTheBinTable)
{
	std::vector<int32> barOf = BarOfEntry();
	ASSERT_EQ(163u, barOf.size());

	for (int32 entry = 0; entry < 256; entry++) {
		SCOPED_TRACE(testing::Message() << "magnitude entry " << entry);
		std::vector<uint16> magnitudes(256, 0);
		magnitudes[entry] = 65535;
		Draw(magnitudes.data(), kThree, 3);

		std::vector<int32> expected(kBars, 0);
		// Entries from 163 on belong to no bar and must leave the box flat.
		if (entry < 163) {
			int32 bar = barOf[entry];
			expected[bar] = std::min<int32>(14,
				65535 / BarLayout::LevelDivisor(bar));
		}
		ASSERT_EQ(expected, Levels(kThree[1]));
	}
}


TEST_F(SpectrumBoxTest, LevelStepsAtEachQuarterOfTheDivisor)
{
	// A level is the sum divided by the bar's divisor, rounded down and held to 14. For bar 31,
	// 27888 is 14 times 1992, and one less gives 13. For bar 0, 122880 is 15 times 8192 but still
	// gives 14.
	struct {
		int32 bar;
		uint32 sum;
		int32 level;
	} const cases[] = {{0, 8191, 0}, {0, 8192, 1}, {0, 120832, 14},
		{0, 122880, 14}, {0, 57344, 7}, {31, 1991, 0}, {31, 1992, 1},
		{31, 27887, 13}, {31, 27888, 14}, {5, 65535, 9}, {5, 11903, 1}};
	// First entry and bin count of the bars used above.
	auto bins = [](int32 bar, int32* first) {
		*first = bar == 0 ? 0 : bar == 5 ? 10 : 153;
		return bar == 0 ? 2 : bar == 5 ? 1 : 10;
	};

	for (const auto& test : cases) {
		SCOPED_TRACE(
			testing::Message() << "bar " << test.bar << " sum " << test.sum);
		std::vector<uint16> magnitudes(163, 0);
		int32 first;
		int32 count = bins(test.bar, &first);
		// One entry holds at most 65535, so a larger sum is spread over the bar's bins: 120832
		// becomes 65535 and 55297. Something left over would mean that the case does not fit its
		// bar.
		uint32 left = test.sum;
		for (int32 i = 0; i < count; i++) {
			uint16 part = (uint16)std::min<uint32>(left, 65535);
			magnitudes[first + i] = part;
			left -= part;
		}
		ASSERT_EQ(0u, left);

		Draw(magnitudes.data(), kThree, 3);
		std::vector<int32> expected(kBars, 0);
		expected[test.bar] = test.level;
		EXPECT_EQ(expected, Levels(kThree[1]));
	}
}


TEST_F(SpectrumBoxTest, FullScaleFillsEveryBarButTheOneBinBar)
{
	std::vector<uint16> magnitudes(163, 65535);
	Draw(magnitudes.data(), kThree, 3);
	std::vector<int32> expected(kBars, 14);
	// A single bin cannot sum beyond 65535, which is level 9 for this bar.
	expected[5] = 9;
	EXPECT_EQ(expected, Levels(kThree[1]));
}


// Every pixel of the box, and none outside it, for palettes of 1, 2, 3 and
// 8 colours: frame, background, and bar pixels by distance from the top.
TEST_F(SpectrumBoxTest, ColoursEveryPixelByItsPaletteRole)
{
	const rgb_color one[] = {{10, 200, 30, 255}};
	const rgb_color two[] = {{200, 0, 0, 255}, {0, 0, 60, 255}};
	struct {
		const rgb_color* palette;
		int32 count;
	} const cases[] = {{one, 1}, {two, 2}, {kThree, 3}, {kDefaultPalette, 8}};

	// Exactly 163 entries: a read past them shows under the address checker.
	std::vector<uint16> magnitudes(163, 65535);
	for (const auto& test : cases) {
		SCOPED_TRACE(testing::Message() << test.count << " colours");
		fCanvas.Fill(kSentinel);
		Draw(magnitudes.data(), test.palette, test.count);

		uint32 frame = Canvas::Argb(test.palette[0]);
		uint32 background = Canvas::Argb(
			test.count >= 2 ? test.palette[1] : kGrey);
		// Box coordinates that cover the whole 40 by 20 canvas, margins included.
		for (int32 y = -2; y < 18; y++) {
			for (int32 x = -3; x < 37; x++) {
				uint32 expected;
				if (x < 0 || y < 0 || x > 33 || y > 15)
					expected = Canvas::Argb(kSentinel);
				else if (x == 0 || y == 0 || x == 33 || y == 15)
					expected = frame;
				else {
					// Column x shows bar x - 1. The bar's top pixel is at y = 15 - level, so k
					// counts down from it: bar 5 with level 9 starts at y = 6, the others at y =
					// 1.
					int32 level = x - 1 == 5 ? 9 : 14;
					int32 k = y - (15 - level);
					if (k < 0)
						expected = background;
					else {
						// Bar colours start at palette entry 2 and stay at the last one. With
						// eight colours, entry 7 is reached at k = 5; with two, bars look like the
						// background, and with one, like the frame.
						expected = Canvas::Argb(
							test.palette[std::min(k + 2, test.count - 1)]);
					}
				}
				ASSERT_EQ(expected, BoxPixel(x, y))
					<< "at box pixel " << x << ", " << y;
			}
		}
	}
}


TEST_F(SpectrumBoxTest, DefaultPaletteBarsReadFromTheTop)
{
	std::vector<uint16> magnitudes(163, 0);
	magnitudes[0] = magnitudes[1] = 28672;	// bar 0, level 7
	magnitudes[2] = 7992;					// bar 1, level 1
	Draw(magnitudes.data(), kDefaultPalette, kDefaultColorCount);

	// Level 7 covers y = 8 to 14. The second pixel is as black as the background, so Levels()
	// would stop there; the pixels are compared directly instead.
	const uint32 tall[] = {0xffff0000, 0xff000000, 0xff00b900, 0xff00e100,
		0xff00f500, 0xff00ff00, 0xff00ff00};
	for (int32 k = 0; k < 7; k++)
		EXPECT_EQ(tall[k], BoxPixel(1, 8 + k)) << "pixel " << k << " of bar 0";
	// A bar of level 1 is just its top pixel, with background right above.
	EXPECT_EQ(0xffff0000, BoxPixel(2, 14));
	EXPECT_EQ(0xff000000, BoxPixel(2, 13));
}


TEST_F(SpectrumBoxTest, RestoresTheLowColourAndLeavesTheHighColour)
{
	BView* view = fCanvas.View();
	view->SetLowColor(make_color(11, 22, 33));
	view->SetHighColor(make_color(44, 55, 66));
	std::vector<uint16> magnitudes(163, 30000);
	Draw(magnitudes.data(), kDefaultPalette, kDefaultColorCount);

	EXPECT_EQ(make_color(11, 22, 33), view->LowColor());
	EXPECT_EQ(make_color(44, 55, 66), view->HighColor());
}


TEST_F(SpectrumBoxTest, DrawsNothingWithoutMagnitudesOrColours)
{
	std::vector<uint16> magnitudes(163, 65535);
	BView* view = fCanvas.View();
	view->SetLowColor(make_color(11, 22, 33));

	// Null magnitudes, no colours, a negative count, a null palette and a null view must each
	// return before drawing or changing the low colour.
	Draw(NULL, kDefaultPalette, kDefaultColorCount);
	Draw(magnitudes.data(), kDefaultPalette, 0);
	Draw(magnitudes.data(), kDefaultPalette, -1);
	Draw(magnitudes.data(), NULL, kDefaultColorCount);
	DrawSpectrumBox(NULL, fOrigin, magnitudes.data(), kDefaultPalette,
		kDefaultColorCount);

	EXPECT_TRUE(Untouched());
	EXPECT_EQ(make_color(11, 22, 33), view->LowColor());
}

}	// namespace
