/*
 * Compares the palette menu with the state of the palette folder: empty, filled or absent. The
 * folder is prepared before Instantiate, then Labels is checked against four fixed items followed
 * by the files' labels. Those follow the order of the directory listing, so ListedOrder works out
 * the expectation from the same folder.
 */
#include <Menu.h>
#include <MenuItem.h>
#include <SeparatorItem.h>

#include <dirent.h>

#include <filesystem>
#include <fstream>

#include "TraywaveFixture.h"


namespace {

const char* kColours = "#102030\n#405060\n#708090\n";

// The palette labels the folder gives, in the order it lists its entries.
std::vector<std::string>
ListedOrder(const std::string& folder,
	const std::vector<std::pair<std::string, std::string>>& expected)
{
	std::vector<std::string> labels;
	DIR* dir = opendir(folder.c_str());
	while (dirent* entry = readdir(dir)) {
		// Entries that are not expected, such as ., .., notes.txt and folder.txt, match no leaf
		// and add no label.
		for (const auto& [leaf, label] : expected) {
			if (leaf == entry->d_name)
				labels.push_back(label);
		}
	}
	closedir(dir);
	return labels;
}

}	// namespace


TEST_F(TraywaveTest, EmptyFolderGivesTheFixedItems)
{
	MakePaletteFolder();
	Instantiate();

	EXPECT_EQ(Labels(),
		(std::vector<std::string>{"Quit Plugin", "---",
			"Palette:", "Default"}));
	EXPECT_TRUE(Palettes()->IsRadioMode());
	EXPECT_NE(dynamic_cast<BSeparatorItem*>(Palettes()->ItemAt(1)), nullptr);
	EXPECT_TRUE(Palettes()->ItemAt(0)->IsEnabled());
	EXPECT_FALSE(Palettes()->ItemAt(2)->IsEnabled());
	EXPECT_EQ(Palettes()->ItemAt(0)->Message()->what, (uint32)'plop');
	EXPECT_EQ(Palettes()->ItemAt(2)->Message()->what, (uint32)'plop');
	EXPECT_EQ(Palettes()->ItemAt(3)->Message()->what, (uint32)'SetC');
	EXPECT_TRUE(Palettes()->ItemAt(3)->Message()->IsEmpty());
}


TEST_F(TraywaveTest, FilesAreListedByNameInFolderOrder)
{
	// The pairs show the rule for labels: .txt goes in upper or lower case and wherever it stands,
	// so a.txt.txt becomes a and old.txtfile becomes oldfile, while mytxt has no dot and stays
	// whole.
	const std::vector<std::pair<std::string, std::string>> files = {
		{"Sunset.TXT", "Sunset"},
		{"a.txt.txt", "a"},
		{"old.txtfile", "oldfile"},
		{"mytxt", "mytxt"},
		{".txt", ""},
		{"Default.txt", "Default"},
	};
	for (const auto& [leaf, label] : files)
		WritePalette(leaf.c_str(), kColours);
	// The leading space keeps the second line from counting as a colour, so this file must give no
	// item.
	WritePalette("notes.txt", "no colours here\n #102030\n");
	std::filesystem::create_directory(PaletteFolder() + "/folder.txt");

	Instantiate();

	std::vector<std::string> expected = {"Quit Plugin", "---",
		"Palette:", "Default"};
	for (const std::string& label : ListedOrder(PaletteFolder(), files))
		expected.push_back(label);
	EXPECT_EQ(Labels(), expected);
}


TEST_F(TraywaveTest, NoPaletteFolderGivesAnEmptyMenu)
{
	// Neither a missing folder nor a plain file of that name counts.
	Instantiate();
	EXPECT_EQ(Palettes()->CountItems(), 0);
	Destroy();

	std::ofstream(PaletteFolder()) << "#102030\n";
	Instantiate();
	EXPECT_EQ(Palettes()->CountItems(), 0);
}
