/*
 * Runs the add-on once for each stored palette name and checks which item starts out marked and
 * which name is written back. A case may fill the palette folder and the stored settings, and both
 * must be in place before Instantiate. The name is read back after Destroy, and exactly one store
 * is expected by then.
 */
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>

#include <optional>

#include "TraywaveFixture.h"


namespace {

// An empty optional in stored differs from an empty string: the first leaves the settings
// unwritten, the second stores "".
struct StoredName {
	std::optional<std::string> stored;
	bool folder;
	// The label whose first item is marked; none for no mark.
	std::optional<std::string> marked;
};

std::ostream&
operator<<(std::ostream& stream, const StoredName& entry)
{
	return stream << (entry.stored ? "\"" + *entry.stored + "\""
								   : "nothing stored")
				  << (entry.folder ? "" : " without a palette folder");
}


class StoredNameTest : public TraywaveTest,
					   public testing::WithParamInterface<StoredName> {};

}	// namespace


TEST_P(StoredNameTest, MarksTheFirstPaletteItemOfTheNameAndKeepsTheName)
{
	const StoredName& entry = GetParam();
	if (entry.folder) {
		WritePalette("Sunset.TXT", "#102030\n#405060\n#708090\n");
		WritePalette("Default.txt", "#ffffff\n#eeeeee\n#dddddd\n");
		WritePalette(".txt", "#010101\n");
	}
	if (entry.stored) {
		BMessage settings;
		settings.AddString("TWAV:Palette", entry.stored->c_str());
		fController.SetPreference("Traywave", settings);
	}

	Instantiate();
	EXPECT_EQ(fController.RetrieveCount(), 1);

	BMenuItem* expected = NULL;
	if (entry.marked) {
		// Two items are labelled Default, the built-in one and the file's, so the search stops at
		// the first.
		for (int32 i = 0; i < Palettes()->CountItems() && expected == NULL;
			 i++) {
			const char* label = Palettes()->ItemAt(i)->Label();
			if (label != NULL && *entry.marked == label)
				expected = Palettes()->ItemAt(i);
		}
		ASSERT_NE(expected, nullptr);
	}
	EXPECT_EQ(Palettes()->FindMarked(), expected) << MarkedLabel();
	if (entry.marked && *entry.marked == "Default") {
		EXPECT_EQ(Palettes()->IndexOf(expected), 3) << "not the built-in item";
	}

	// A non-palette name must not stop the analyzer.
	EXPECT_EQ(Filter(), B_OK);
	// A quit mark would show only here: the call that finds it still draws and returns B_OK, and
	// the next returns -1.
	EXPECT_EQ(Filter(), B_OK);

	Destroy();
	BMessage saved;
	ASSERT_TRUE(fController.GetPreference("Traywave", &saved));
	const char* name = NULL;
	ASSERT_EQ(saved.FindString("TWAV:Palette", &name), B_OK);
	// A name without an item, such as Moonrise, must come back unchanged; with nothing stored,
	// Default is written.
	EXPECT_STREQ(name, entry.stored.value_or("Default").c_str());
	EXPECT_EQ(fController.StoreCount(), 1);
}


INSTANTIATE_TEST_SUITE_P(Names, StoredNameTest,
	testing::Values(StoredName{std::nullopt, true, "Default"},
		StoredName{"Default", true, "Default"},
		StoredName{"Sunset", true, "Sunset"},
		// The separator is the first item labelled "", so nothing is marked.
		StoredName{"", true, std::nullopt},
		StoredName{"Quit Plugin", true, std::nullopt},
		StoredName{"Palette:", true, std::nullopt},
		StoredName{"Moonrise", true, std::nullopt},
		StoredName{"Sunset", false, std::nullopt},
		StoredName{std::nullopt, false, std::nullopt}));
