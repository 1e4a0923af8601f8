/*
 * Runs a table of setting triples through DesktopScale::FromSettings and compares the scale it
 * returns; a failing row prints its three inputs.
 */
#include <DesktopScale.h>

#include <gtest/gtest.h>

using BPrivate::DesktopScale;

// GDK_SCALE, else QT_SCALE_FACTOR rounded, else Xft.dpi / 96 rounded down;
// unreadable values are passed over, and the result stays within 1 to 4.
TEST(DesktopScale, EachSourceInTurn)
{
	// NULL stands for a setting that is not there. In {"1.5", "2", NULL} the first value is no
	// whole number, so the second gives 2. In {NULL, "0.3", "192"} the 0.3 is readable and is held
	// at the lower limit 1, so the dpi is not asked.
	struct Case {
		const char* gdk;
		const char* qt;
		const char* dpi;
		int32 scale;
	} cases[] = {
		{NULL, NULL, NULL, 1},
		{"", "", "", 1},
		{"2", "3", "288", 2},
		{"3", NULL, NULL, 3},
		{"9", NULL, NULL, 4},
		{"1.5", "2", NULL, 2},
		{"0", NULL, "192", 2},
		{"two", "-1", "abc", 1},
		{NULL, "1.5", "288", 2},
		{NULL, "1.49", NULL, 1},
		{NULL, "0.3", "192", 1},
		{NULL, "2.6", NULL, 3},
		{NULL, "nan", "192", 2},
		{NULL, NULL, "96", 1},
		{NULL, NULL, "191.9", 1},
		{NULL, NULL, "192", 2},
		{NULL, NULL, "288 ", 3},
		{NULL, NULL, "72", 1},
		{NULL, NULL, "960", 4},
		{NULL, NULL, "192dpi", 1},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(DesktopScale::FromSettings(c.gdk, c.qt, c.dpi), c.scale)
			<< "GDK_SCALE=" << (c.gdk ? c.gdk : "(unset)")
			<< " QT_SCALE_FACTOR=" << (c.qt ? c.qt : "(unset)")
			<< " Xft.dpi=" << (c.dpi ? c.dpi : "(none)");
	}
}
