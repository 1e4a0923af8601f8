#include "PixelFixture.h"

#include <Font.h>
#include <String.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string.h>

TEST(FontTest, PlainFontMeasuresWithAByteLimit)
{
	BFont font(be_plain_font);
	EXPECT_FLOAT_EQ(10, font.Size());
	float hello = font.StringWidth("Hello");
	EXPECT_GT(hello, 20);
	EXPECT_LT(hello, 40);
	EXPECT_FLOAT_EQ(font.StringWidth("Hel"), font.StringWidth("Hello", 3));
	EXPECT_FLOAT_EQ(hello, font.StringWidth("Hello", 500));
	EXPECT_FLOAT_EQ(0, font.StringWidth("Hello", 0));
	EXPECT_FLOAT_EQ(0, font.StringWidth("Hello", -4));
	EXPECT_FLOAT_EQ(0, font.StringWidth(NULL, 4));
	// "\xc3\xa9" is one character of two bytes: cut after its first byte it
	// is not counted at all.
	EXPECT_FLOAT_EQ(font.StringWidth("a"), font.StringWidth("a\xc3\xa9", 2));
	EXPECT_GT(font.StringWidth("a\xc3\xa9", 3), font.StringWidth("a"));
	EXPECT_FLOAT_EQ(font.StringWidth("ab"), font.StringWidth("ab\0cd", 5));

	BFont big(font);
	big.SetSize(24);
	EXPECT_GT(big.StringWidth("Hello"), hello * 1.5f);
	EXPECT_NE(big, font);
}


TEST(FontTest, HeightComesFromTheFace)
{
	font_height height;
	be_plain_font->GetHeight(&height);
	EXPECT_GT(height.ascent, 8);
	EXPECT_LT(height.ascent, 14);
	EXPECT_GT(height.descent, 1);
	EXPECT_LT(height.descent, 6);
	EXPECT_GE(height.leading, 0);
	EXPECT_LT(height.ascent + height.descent + height.leading, 18);
}


class TextTest : public PixelTest {
protected:
	// Draws and returns what changed, starting from a white window.
	std::vector<std::string> Draw(const char* text, int32 limit, BPoint where)
	{
		Clear();
		fView->DrawString(text, limit, where);
		return Changed();
	}
};

TEST_F(TextTest, DrawsAntiAliasedInTheHighColourFromTheBaseline)
{
	fView->SetHighColor(0, 0, 0);
	fView->DrawString("H", BPoint(5, 20));
	BRect box = ChangedBox();
	ASSERT_TRUE(box.IsValid());
	// Ink sits on the baseline: the H ends in the row just above it.
	EXPECT_EQ(19, box.bottom);
	EXPECT_GE(box.left, 5);
	EXPECT_LE(box.top, 13);
	bool solid = false;
	bool partial = false;
	for (int32 y = 0; y < fWindow->_BitsHeight(); y++) {
		for (int32 x = 0; x < fWindow->_BitsWidth(); x++) {
			uint32 value = Pixel(x, y);
			solid |= value == 0xff000000u;
			partial |= value != 0xff000000u && value != kWhite;
		}
	}
	EXPECT_TRUE(solid);
	EXPECT_TRUE(partial) << "edges are blended";
	EXPECT_FLOAT_EQ(5 + fView->StringWidth("H"), fView->PenLocation().x);
}


TEST_F(TextTest, ByteLimitNulAndCutCharacters)
{
	BPoint where(2, 20);
	std::vector<std::string> ab = Draw("ab", 2, where);
	ASSERT_FALSE(ab.empty());
	EXPECT_EQ(ab, Draw("abcd", 2, where));
	EXPECT_EQ(ab, Draw("ab\0cd", 5, where)) << "stops at NUL";
	EXPECT_TRUE(Draw("ab", 0, where).empty());
	EXPECT_TRUE(Draw("ab", -3, where).empty());
	EXPECT_TRUE(Draw(NULL, 3, where).empty());
	std::vector<std::string> a = Draw("a", 1, where);
	EXPECT_EQ(a, Draw("a\xc3\xa9", 2, where)) << "a cut character is not drawn";
	EXPECT_NE(a, Draw("a\xc3\xa9", 3, where));
}


TEST_F(TextTest, TextIsClippedToTheView)
{
	BView* narrow = new BView(BRect(10, 5, 19, 25), "narrow", B_FOLLOW_NONE, 0);
	fWindow->AddChild(narrow);
	Clear();
	narrow->SetHighColor(0, 0, 0);
	narrow->DrawString("WWWWWWWW", BPoint(-5, 15));
	BRect box = ChangedBox();
	ASSERT_TRUE(box.IsValid());
	EXPECT_EQ(10, box.left);
	EXPECT_EQ(19, box.right);
	EXPECT_GT(narrow->PenLocation().x, 40) << "the pen moves on past the clip";
}


// The advance at 10 points of a character in the face fontconfig finds best
// for the plain pattern among those that have it; 0 when none has.
static float
AdvanceInFaceThatHasIt(uint32 codePoint)
{
	float advance = 0;
	// A configuration of our own: the library's global one is never freed.
	FcConfig* config = FcInitLoadConfigAndFonts();
	FcPattern* query = FcNameParse((const FcChar8*)"DejaVu Sans");
	FcCharSet* wanted = FcCharSetCreate();
	FcCharSetAddChar(wanted, codePoint);
	FcPatternAddCharSet(query, FC_CHARSET, wanted);
	FcConfigSubstitute(config, query, FcMatchPattern);
	FcDefaultSubstitute(query);
	FcResult result;
	FcPattern* match = FcFontMatch(config, query, &result);
	FcChar8* file = NULL;
	FcCharSet* has = NULL;
	FT_Library library;
	FT_Face face;
	if (match != NULL
		&& FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch
		&& FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch
		&& FcCharSetHasChar(has, codePoint)
		&& FT_Init_FreeType(&library) == 0) {
		if (FT_New_Face(library, (const char*)file, 0, &face) == 0) {
			FT_Set_Char_Size(face, 0, 10 * 64, 72, 72);
			if (FT_Load_Char(face, codePoint, FT_LOAD_DEFAULT) == 0)
				advance = face->glyph->advance.x / 64.0f;
			FT_Done_Face(face);
		}
		FT_Done_FreeType(library);
	}
	if (match != NULL)
		FcPatternDestroy(match);
	FcCharSetDestroy(wanted);
	FcPatternDestroy(query);
	FcConfigDestroy(config);
	return advance;
}


TEST_F(TextTest, CharactersTheFaceLacksComeFromAFaceThatHasThem)
{
	// Japanese in kanji, hiragana and katakana, after Latin.
	const char* title = "A\xe5\xa4\x9c\xe3\x81\xae\xe3\x82\xb9";
	const uint32 codePoints[] = {'A', 0x591c, 0x306e, 0x30b9};
	float sum = 0;
	for (uint32 codePoint : codePoints) {
		float advance = AdvanceInFaceThatHasIt(codePoint);
		ASSERT_GT(advance, 0)
			<< "no installed face has U+" << std::hex << codePoint;
		sum += advance;
	}
	EXPECT_FLOAT_EQ(sum, be_plain_font->StringWidth(title));

	// Each character drawn is a glyph of its own, not the same empty box.
	fView->SetHighColor(0, 0, 0);
	std::vector<std::vector<std::string>> drawn;
	for (const char* character :
		{"\xe5\xa4\x9c", "\xe3\x81\xae", "\xe3\x82\xb9", "\xf3\xbf\xbf\xbd"}) {
		drawn.push_back(Draw(character, 4, BPoint(5, 20)));
		EXPECT_FALSE(drawn.back().empty());
	}
	for (size_t i = 0; i < drawn.size(); i++) {
		for (size_t j = i + 1; j < drawn.size(); j++)
			EXPECT_NE(drawn[i], drawn[j]) << i << " and " << j;
	}
}


// Whether an installed colour face has the character.
static bool
ColorFaceHas(uint32 codePoint)
{
	FcConfig* config = FcInitLoadConfigAndFonts();
	FcPattern* query = FcPatternCreate();
	FcCharSet* wanted = FcCharSetCreate();
	FcCharSetAddChar(wanted, codePoint);
	FcPatternAddCharSet(query, FC_CHARSET, wanted);
	FcPatternAddBool(query, FC_COLOR, FcTrue);
	FcObjectSet* objects = FcObjectSetBuild(FC_FILE, (char*)NULL);
	FcFontSet* found = FcFontList(config, query, objects);
	bool has = found != NULL && found->nfont > 0;
	if (found != NULL)
		FcFontSetDestroy(found);
	FcObjectSetDestroy(objects);
	FcCharSetDestroy(wanted);
	FcPatternDestroy(query);
	FcConfigDestroy(config);
	return has;
}


TEST_F(TextTest, EmojiAreDrawnInTheirOwnColoursAtTheTextSize)
{
	// U+1F525, a flame: orange and yellow in a colour face.
	const char* fire = "\xf0\x9f\x94\xa5";
	if (!ColorFaceHas(0x1f525))
		GTEST_SKIP()
			<< "no colour emoji face installed (fonts-noto-color-emoji)";

	BFont font(be_plain_font);
	float width = font.StringWidth(fire);
	EXPECT_GT(width, 8);
	EXPECT_LT(width, 16);

	// Black high colour: whatever is not grey came from the glyph itself.
	fView->SetHighColor(0, 0, 0);
	Clear();
	fView->DrawString(fire, BPoint(5, 20));
	int32 warm = 0;
	for (int32 y = 0; y < fWindow->_BitsHeight(); y++) {
		for (int32 x = 0; x < fWindow->_BitsWidth(); x++) {
			uint32 pixel = Pixel(x, y);
			int32 red = (pixel >> 16) & 0xff;
			int32 green = (pixel >> 8) & 0xff;
			int32 blue = pixel & 0xff;
			if (red > blue + 80 && red >= green)
				warm++;
		}
	}
	EXPECT_GT(warm, 10);
	EXPECT_FLOAT_EQ(fView->PenLocation().x, 5 + width);

	// Scaled from the face's large strike to the text: about an em high,
	// on the baseline, starting at the pen.
	BRect box = ChangedBox();
	ASSERT_TRUE(box.IsValid());
	EXPECT_GE(box.Height() + 1, 8);
	EXPECT_LE(box.Height() + 1, 14);
	EXPECT_GE(box.left, 5);
	EXPECT_LE(box.right, 5 + width + 1);
	EXPECT_LE(box.bottom, 23);
	EXPECT_GE(box.bottom, 18);

	// Twice the size, twice the glyph.
	BFont big(font);
	big.SetSize(20);
	fView->SetFont(&big);
	Clear();
	fView->DrawString(fire, BPoint(2, 24));
	BRect bigBox = ChangedBox();
	ASSERT_TRUE(bigBox.IsValid());
	EXPECT_NEAR(bigBox.Height(), 2 * box.Height(), 3);
	EXPECT_NEAR(big.StringWidth(fire), 2 * width, 1);
}


TEST(FontTest, TruncateStringKeepsWhatFitsAndMarksWhatWent)
{
	const char* kEllipsis = "\xE2\x80\xA6";
	const BFont& font = *be_plain_font;
	const float dots = font.StringWidth(kEllipsis);
	struct Case {
		const char*	text;
		uint32		mode;
		float		width;
		const char*	expected;	// NULL: cut, checked by the rules below
	};
	const std::string longName = "Alpha Beta Gamma Delta Epsilon";
	const float whole = font.StringWidth(longName.c_str());
	const Case cases[] = {
		{longName.c_str(), B_TRUNCATE_END, whole, longName.c_str()},
		{longName.c_str(), B_TRUNCATE_END, whole - 1, NULL},
		{longName.c_str(), B_TRUNCATE_END, whole / 2, NULL},
		{longName.c_str(), B_TRUNCATE_BEGINNING, whole / 2, NULL},
		{longName.c_str(), B_TRUNCATE_MIDDLE, whole / 2, NULL},
		// Two-byte and four-byte characters are never split.
		{"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
			B_TRUNCATE_END, 30, NULL},
		{"\xe5\xa4\x9c\xe5\xa4\x9c\xe5\xa4\x9c\xe5\xa4\x9c\xe5\xa4\x9c",
			B_TRUNCATE_END, 30, NULL},
		// The space before the cut goes too.
		{"Alpha Beta", B_TRUNCATE_END, font.StringWidth("Alpha ") + dots,
			"Alpha\xE2\x80\xA6"},
		// Only the ellipsis fits, then not even that.
		{"Alpha", B_TRUNCATE_END, dots, kEllipsis},
		{"Alpha", B_TRUNCATE_END, dots - 1, ""},
		{"", B_TRUNCATE_END, 0, ""},
	};
	for (const Case& entry : cases) {
		SCOPED_TRACE(std::string(entry.text) + " mode "
			+ std::to_string(entry.mode) + " in "
			+ std::to_string(entry.width));
		BString text(entry.text);
		font.TruncateString(&text, entry.mode, entry.width);
		if (entry.expected != NULL) {
			EXPECT_STREQ(text.String(), entry.expected);
			continue;
		}
		const std::string original = entry.text;
		const std::string result = text.String();
		EXPECT_LE(font.StringWidth(result.c_str()), entry.width);
		const size_t at = result.find(kEllipsis);
		ASSERT_NE(at, std::string::npos);
		const std::string head = result.substr(0, at);
		const std::string tail = result.substr(at + strlen(kEllipsis));
		EXPECT_EQ(original.compare(0, head.size(), head), 0);
		EXPECT_EQ(original.compare(original.size() - tail.size(), tail.size(),
					  tail),
			0);
		if (entry.mode == B_TRUNCATE_END) {
			EXPECT_EQ(tail, "");
			// The most that fits: one more character would not.
			size_t next = head.size() + 1;
			while (next < original.size() && (original[next] & 0xc0) == 0x80)
				next++;
			EXPECT_GT(font.StringWidth(
						  (original.substr(0, next) + kEllipsis).c_str()),
				entry.width);
		} else if (entry.mode == B_TRUNCATE_BEGINNING)
			EXPECT_EQ(head, "");
		else {
			EXPECT_NE(head, "");
			EXPECT_NE(tail, "");
		}
	}
	// No string, no harm.
	font.TruncateString(NULL, B_TRUNCATE_END, 10);
}
