/*
 * Checks replacing, editing and searching in BString, with attention to offsets, letter case and
 * strings that end up empty.
 */
#include <String.h>

#include <gtest/gtest.h>

TEST(String, IReplaceAllRemovesEveryOccurrenceIgnoringCase)
{
	struct Case {
		const char*	input;
		const char*	expected;
	};
	const Case cases[] = {
		{"Fire.TXT", "Fire"},
		{"a.txt.txt", "a"},
		{"old.txtfile", "oldfile"},
		{".txt", ""},
		{"Ocean", "Ocean"},
		{"..txtt", ".t"},
		{"", ""},
	};
	for (const Case& c : cases) {
		BString name(c.input);
		// Matches are removed wherever they stand, not just at the end. In "..txtt" the match
		// starts at index 1, which leaves ".t".
		name.IReplaceAll(".txt", "", 0);
		EXPECT_STREQ(c.expected, name.String()) << c.input;
	}

	BString keepsHead("a.txt b.txt");
	// Offset 3 lies inside the first ".txt", which starts at 1, so only the one at 7 is found.
	keepsHead.IReplaceAll(".TXT", "!", 3);
	EXPECT_STREQ("a.txt b!", keepsHead.String());

	// What is put in is not searched again.
	BString grows("aa");
	grows.ReplaceAll("a", "aa");
	EXPECT_STREQ("aaaa", grows.String());
	BString caseMatters("A.TXT a.txt");
	caseMatters.ReplaceAll(".txt", "");
	EXPECT_STREQ("A.TXT a", caseMatters.String());
}


TEST(String, EditingAndSearching)
{
	// The length limits how much is taken: 4 of the 5 characters.
	BString text("Hello", 4);
	EXPECT_STREQ("Hell", text.String());
	text += "o World";
	text.Append("!!", 1);
	text.Prepend(">");
	EXPECT_STREQ(">Hello World!", text.String());
	EXPECT_EQ(1, text.FindFirst("Hello"));
	EXPECT_EQ(7, text.IFindFirst("world"));
	EXPECT_EQ(B_ERROR, text.FindFirst("world"));
	// The only "H" is at index 1, before the starting offset 2.
	EXPECT_EQ(B_ERROR, text.FindFirst("H", 2));
	text.Remove(0, 1).Truncate(5);
	EXPECT_TRUE(text == "Hello");
	EXPECT_EQ(0, text.ICompare("HELLO"));
	EXPECT_TRUE(BString("a") < BString("b"));
	// A negative length counts as zero and empties the string.
	text.Truncate(-3);
	EXPECT_TRUE(text.IsEmpty());
	BString none(NULL);
	EXPECT_EQ(0, none.Length());
}
