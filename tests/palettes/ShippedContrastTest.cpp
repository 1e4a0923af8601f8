#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "LoadPalette.h"

namespace {

// The tip draws its text in the frame colour on the background, so the two
// must contrast as body text does: at least 4.5 to 1 by relative luminance.
const double kTextContrast = 4.5;


double
Linear(uint8 channel)
{
	double value = channel / 255.0;
	return value <= 0.04045 ? value / 12.92 : pow((value + 0.055) / 1.055, 2.4);
}


double
Luminance(rgb_color color)
{
	return 0.2126 * Linear(color.red) + 0.7152 * Linear(color.green)
		+ 0.0722 * Linear(color.blue);
}


double
Contrast(rgb_color a, rgb_color b)
{
	double lighter = Luminance(a);
	double darker = Luminance(b);
	if (lighter < darker)
		std::swap(lighter, darker);
	return (lighter + 0.05) / (darker + 0.05);
}


TEST(PaletteContrast, FollowsTheRelativeLuminanceFormula)
{
	const rgb_color black = make_color(0, 0, 0);
	const rgb_color white = make_color(255, 255, 255);
	EXPECT_NEAR(Contrast(black, white), 21.0, 1e-9);
	EXPECT_NEAR(Contrast(white, black), 21.0, 1e-9);
	EXPECT_NEAR(Contrast(white, white), 1.0, 1e-9);
	// The grey that just passes on white, and one that does not.
	EXPECT_NEAR(Contrast(make_color(0x76, 0x76, 0x76), white), 4.54, 0.01);
	EXPECT_NEAR(Contrast(make_color(0x77, 0x77, 0x77), white), 4.48, 0.01);
}


// Every shipped palette with its frame-on-background contrast, to two
// places: a palette added, removed or recoloured shows up here.
const std::map<std::string, double> kShipped = {
	{"Amber LCD.txt", 4.61},
	{"Fire.txt", 4.61},
	{"Forest.txt", 4.64},
	{"Ice.txt", 12.07},
	{"Neon.txt", 6.34},
	{"Newsprint.txt", 9.11},
	{"Ocean.txt", 4.63},
	{"Phosphor.txt", 4.62},
	{"Rainbow.txt", 4.82},
	{"Sunset.txt", 4.63},
};


TEST(PaletteContrast, ShippedTipTextIsReadable)
{
	std::map<std::string, double> found;
	for (const auto& entry :
		std::filesystem::directory_iterator(SHIPPED_PALETTE_DIR)) {
		const std::string leaf = entry.path().filename().string();
		SCOPED_TRACE(leaf);
		rgb_color* palette = NULL;
		ASSERT_GE(LoadPalette(entry.path().c_str(), &palette), 2);
		const double ratio = Contrast(palette[0], palette[1]);
		free(palette);
		found[leaf] = ratio;
		EXPECT_GE(ratio, kTextContrast);
	}

	for (const auto& [leaf, ratio] : found)
		printf("%-16s %5.2f : 1\n", leaf.c_str(), ratio);

	ASSERT_EQ(found.size(), kShipped.size());
	for (const auto& [leaf, expected] : kShipped) {
		SCOPED_TRACE(leaf);
		ASSERT_EQ(found.count(leaf), 1u);
		EXPECT_NEAR(found[leaf], expected, 0.005);
	}
}

}	// namespace
