/*
 * Checks LoadPalette with small files in a temporary folder: which lines count as colours, in what
 * order they come out, where reading stops and what is returned when there is nothing to load.
 * Where the caller's pointer must be left alone, it is preset to kUntouched and compared
 * afterwards. An array that is handed out belongs to the test, which frees it. LoadChanged goes
 * straight to the two-stream parser to imitate a file altered between its passes, and the last
 * test loads the palettes in SHIPPED_PALETTE_DIR.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "DefaultPalette.h"
#include "LoadPalette.h"
#include "TempFolder.h"

namespace {

// Stands for "left as it was" in the results that must not touch *palette.
rgb_color* const kUntouched = (rgb_color*)&kDefaultPalette[3];


// The colour matters only where isColor is true; the other rows leave it zeroed.
struct LineCase {
	const char*	line;
	bool		isColor;
	rgb_color	color;
};


TEST(LoadPalette, JudgesEachLineAsTheFormatSays)
{
	// The expected values fit three fields of at most two hex digits, with blanks allowed before
	// each. "# bad bed" splits into ba, d and be, which is 186, 13, 190, and "#ff800" into ff, 80
	// and 0. "#f80" gives only f8 and 0, so the third field is missing and the line is no colour.
	const LineCase cases[] = {
		{"#ff8000", true, {255, 128, 0, 255}},
		{"#FF8000", true, {255, 128, 0, 255}},
		{"# ff 80 00", true, {255, 128, 0, 255}},
		{"#ff8000ff", true, {255, 128, 0, 255}},
		{"#ff 8 0", true, {255, 8, 0, 255}},
		{"#ff800", true, {255, 128, 0, 255}},
		{"#ff8000  frame: trailing words", true, {255, 128, 0, 255}},
		{"# bad bed", true, {186, 13, 190, 255}},
		{"#f80", false, {}},
		{" #ff8000", false, {}},
		{"\t#ff8000", false, {}},
		{"ff8000", false, {}},
		{"; #ff8000", false, {}},
		{"", false, {}},
		{"#", false, {}},
		{"#gg0000", false, {}},
	};

	TempFolder folder;
	for (const LineCase& test : cases) {
		SCOPED_TRACE(std::string("line \"") + test.line + "\"");
		std::string path = folder.Write("line", std::string(test.line) + "\n");

		rgb_color* palette = kUntouched;
		int32 count = LoadPalette(path.c_str(), &palette);
		if (!test.isColor) {
			EXPECT_EQ(0, count);
			EXPECT_EQ(kUntouched, palette);
			continue;
		}
		// An assertion, not an expectation: with any other count palette[0] might not exist.
		ASSERT_EQ(1, count);
		EXPECT_EQ(test.color, palette[0]);
		free(palette);
	}
}


TEST(LoadPalette, KeepsFileOrderAndSkipsOtherLines)
{
	TempFolder folder;
	std::string path = folder.Write("four.txt",
		"; a comment\n#000000\n\n#2a2a2a background\nnot a colour\n"
		"#ffff00\n#00c000"); // no line feed at the end

	rgb_color* palette = NULL;
	ASSERT_EQ(4, LoadPalette(path.c_str(), &palette));
	// Hex 2a is 42 and c0 is 192. The word after the digits of the second colour does not
	// disqualify it.
	EXPECT_EQ(make_color(0, 0, 0), palette[0]);
	EXPECT_EQ(make_color(42, 42, 42), palette[1]);
	EXPECT_EQ(make_color(255, 255, 0), palette[2]);
	EXPECT_EQ(make_color(0, 192, 0), palette[3]);
	free(palette);
}


// The 1023 letters fill the first piece exactly and are no colour, which leaves "#102030" as a
// piece of its own. Judged whole, the line would start with 'x' and the count would be 1 instead
// of 2.
TEST(LoadPalette, JudgesLongLinesInPiecesOf1023)
{
	// The second piece of the long line starts with '#', so it counts.
	std::string longLine = std::string(1023, 'x') + "#102030";
	TempFolder folder;
	std::string path = folder.Write("long", "#010203\n" + longLine + "\n");

	rgb_color* palette = NULL;
	ASSERT_EQ(2, LoadPalette(path.c_str(), &palette));
	EXPECT_EQ(make_color(1, 2, 3), palette[0]);
	EXPECT_EQ(make_color(0x10, 0x20, 0x30), palette[1]);
	free(palette);
}


TEST(LoadPalette, StopsAtTheFiveHundredthColour)
{
	std::string contents;
	for (int i = 0; i < 600; i++) {
		char line[32];
		// The index is spread over red and green so that each entry tells its own place: 300
		// becomes 300 / 256 = 1 and 300 % 256 = 44, written "#012c00". A skipped or swapped colour
		// shows up as a wrong entry.
		snprintf(line, sizeof(line), "#%02x%02x00\n", i / 256, i % 256);
		contents += line;
		if (i % 7 == 0)
			contents += "; comment between colours\n";
	}
	TempFolder folder;
	std::string path = folder.Write("600", contents);

	rgb_color* palette = NULL;
	// The comments mixed in must not use up places: the limit is on colours, not on lines.
	ASSERT_EQ(500, LoadPalette(path.c_str(), &palette));
	for (int i = 0; i < 500; i++) {
		ASSERT_EQ(make_color(i / 256, i % 256, 0), palette[i]) << "entry " << i;
	}
	free(palette);
}


TEST(LoadPalette, ReportsErrorsAndLeavesThePaletteAlone)
{
	TempFolder folder;
	std::string empty = folder.Write("empty", "");
	// The last line would be a colour but for the blanks before its '#'.
	std::string comments = folder.Write("comments", "; none\n\n  #ffffff\n");
	std::filesystem::create_directory(folder.Path() / "sub");
	std::string missing = (folder.Path() / "missing").string();
	std::string subFolder = (folder.Path() / "sub").string();
	// Neither may block or stream for ever: a FIFO has no writer, and
	// /dev/zero never ends.
	std::string fifo = (folder.Path() / "fifo").string();
	ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
	std::string zero = (folder.Path() / "zero").string();
	std::filesystem::create_symlink("/dev/zero", zero);

	// A NULL name has an error code of its own. A missing file, a FIFO and a link to a device
	// share the other, while a folder and a file without colours give 0.
	struct {
		const char*	name;
		int32		result;
	} const cases[] = {
		{NULL, (int32)0x80000005},
		{missing.c_str(), (int32)0x80000001},
		{empty.c_str(), 0},
		{comments.c_str(), 0},
		{subFolder.c_str(), 0},
		{fifo.c_str(), (int32)0x80000001},
		{zero.c_str(), (int32)0x80000001},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.name != NULL ? test.name : "(null)");
		rgb_color* palette = kUntouched;
		EXPECT_EQ(test.result, LoadPalette(test.name, &palette));
		EXPECT_EQ(kUntouched, palette);
	}
}


// A file that changes between the two passes: the count comes from the
// first stream, the colours from the second.
struct ChangedFile {
	std::string	first;
	std::string	second;
};


int32
LoadChanged(const ChangedFile& file, rgb_color** palette)
{
	// The streams read from the strings' own memory, so both strings must live until the fclose
	// calls.
	FILE* counting = fmemopen((void*)file.first.data(), file.first.size(), "r");
	// fmemopen refuses a zero-sized buffer; one blank line reads the same.
	std::string second = file.second.empty() ? std::string("\n") : file.second;
	FILE* filling = fmemopen((void*)second.data(), second.size(), "r");
	// ASSERT_NE would not compile here, since it needs a function that returns void.
	EXPECT_NE(nullptr, counting);
	EXPECT_NE(nullptr, filling);
	int32 count = PaletteParsing::LoadPaletteStreams(counting, filling,
		palette);
	fclose(counting);
	fclose(filling);
	return count;
}


TEST(LoadPalette, HandsOutOnlyWhatTheSecondPassFilled)
{
	rgb_color* palette = kUntouched;
	// The first pass counts three and the second finds one, so the result must be 1, not 3 with
	// two unfilled entries.
	ASSERT_EQ(1,
		LoadChanged({"#111111\n#222222\n#333333\n", "; shortened\n#abcdef\n"},
			&palette));
	EXPECT_EQ(make_color(0xab, 0xcd, 0xef), palette[0]);
	free(palette);

	// The second pass finds nothing, so the pointer stays as it was although the first pass
	// counted two.
	palette = kUntouched;
	EXPECT_EQ(0, LoadChanged({"#111111\n#222222\n", ""}, &palette));
	EXPECT_EQ(kUntouched, palette);

	// A file that grew is read only as far as the first pass counted.
	palette = NULL;
	ASSERT_EQ(2,
		LoadChanged({"#111111\n#222222\n", "#0a0a0a\n#0b0b0b\n#0c0c0c\n"},
			&palette));
	EXPECT_EQ(make_color(10, 10, 10), palette[0]);
	EXPECT_EQ(make_color(11, 11, 11), palette[1]);
	free(palette);
}


TEST(LoadPalette, ShippedPalettesAreDistinctAndComplete)
{
	// Whole colour sequences are compared, so two files with the same colours in another order
	// still count as different.
	std::set<std::vector<uint32>> seen;
	int files = 0;
	for (const auto& entry :
		std::filesystem::directory_iterator(SHIPPED_PALETTE_DIR)) {
		SCOPED_TRACE(entry.path().string());
		rgb_color* palette = NULL;
		int32 count = LoadPalette(entry.path().c_str(), &palette);
		// A frame, a background and at least one bar colour.
		ASSERT_GE(count, 3);
		std::vector<uint32> colors;
		for (int32 i = 0; i < count; i++) {
			EXPECT_EQ(255, palette[i].alpha);
			// Alpha is left out of the packed value, having just been checked; 255, 128, 0 packs
			// to 0xff8000.
			colors.push_back(
				palette[i].red << 16 | palette[i].green << 8 | palette[i].blue);
		}
		free(palette);
		EXPECT_TRUE(seen.insert(colors).second)
			<< "same colours as another file";
		files++;
	}
	// Without this an empty folder would pass, as the loop would check nothing.
	EXPECT_GE(files, 8);
}

}	// namespace
