/*
 * Checks the way from an add-on's path to its named palettes: FindPaletteDirectory opens the
 * folder beside the add-on, ListPaletteDirectory hands each palette it can load to a callback, and
 * PaletteName shortens a file name. The folder tests build their trees in a TempFolder, then
 * compare the map that List gathers with the names and colour counts they expect. FindFor turns a
 * path into the entry_ref that the search takes.
 */
#include <gtest/gtest.h>

#include <Directory.h>
#include <Entry.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "PaletteDirectory.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Three colours, so a listing must report a count of 3 for a file with these contents.
const char* const kColors = "#000000\n#101010\n#ff0000\n";

// Name and colour count of everything a listing gives.
std::map<std::string, int32>
List(BDirectory* directory)
{
	std::map<std::string, int32> found;
	ListPaletteDirectory(directory,
		[&](const BString& name, rgb_color* palette, int32 count) {
			// A repeated name must be caught before the assignment below, which would overwrite
			// the first entry and hide it.
			EXPECT_EQ(0u, found.count(name.String())) << name.String();
			found[name.String()] = count;
			// The callback receives the array for good, so it has to free it.
			free(palette);
		});
	return found;
}


status_t
FindFor(const fs::path& addOn, BDirectory* directory)
{
	entry_ref ref;
	// An expectation rather than an assertion, because this function returns a value.
	EXPECT_EQ(B_OK, get_ref_for_path(addOn.c_str(), &ref)) << addOn;
	return FindPaletteDirectory(&ref, directory);
}


TEST(PaletteName, RemovesEveryTxtInAnyCase)
{
	struct {
		const char* leaf;
		const char* name;
	} const cases[] = {{"Fire.txt", "Fire"}, {"Fire.TXT", "Fire"},
		{"Fire", "Fire"}, {"sunset.txt.old", "sunset.old"}, {"a.txt.Txt", "a"},
		{"Default.txt", "Default"}, {".txt", ""},
		{"Amber LCD.txt", "Amber LCD"}, {"x.txtt", "xt"}, {NULL, ""}};
	// The four characters go wherever they stand and however often: "sunset.txt.old" loses its
	// middle, "a.txt.Txt" loses both endings, and "x.txtt" keeps the last t and becomes "xt". NULL
	// gives an empty name.
	for (const auto& test : cases) {
		EXPECT_STREQ(test.name, PaletteName(test.leaf).String())
			<< (test.leaf != NULL ? test.leaf : "(null)");
	}
}


TEST(FindPaletteDirectory, AcceptsOnlyAFolderOrALinkToOne)
{
	enum Layout {
		kFolder,
		kNothing,
		kPlainFile,
		kLinkToFolder,
		kDanglingLink
	};
	struct {
		Layout layout;
		bool valid;
		const char* what;
	} const cases[] = {{kFolder, true, "folder"}, {kNothing, false, "nothing"},
		{kPlainFile, false, "plain file"},
		{kLinkToFolder, true, "link to a folder"},
		{kDanglingLink, false, "dangling link"}};

	for (const auto& test : cases) {
		SCOPED_TRACE(test.what);
		TempFolder root;
		fs::create_directory(root.Path() / "add-ons");
		// The add-on can be an empty file, since only its place in the tree matters here.
		root.Write("add-ons/Probe", "");
		fs::path palettes = root.Path() / "add-ons" / kPaletteDirectoryName;
		switch (test.layout) {
			case kFolder:
				fs::create_directory(palettes);
				root.Write(std::string("add-ons/") + kPaletteDirectoryName
						+ "/Red.txt",
					kColors);
				break;
			case kNothing:
				break;
			case kPlainFile:
				root.Write(std::string("add-ons/") + kPaletteDirectoryName,
					kColors);
				break;
			case kLinkToFolder:
				fs::create_directory(root.Path() / "elsewhere");
				root.Write("elsewhere/Red.txt", kColors);
				fs::create_directory_symlink(root.Path() / "elsewhere",
					palettes);
				break;
			case kDanglingLink:
				// "gone" is not created in this tree, so the link leads nowhere.
				fs::create_directory_symlink(root.Path() / "gone", palettes);
				break;
		}

		BDirectory directory;
		status_t status = FindFor(root.Path() / "add-ons" / "Probe",
			&directory);
		// The returned status and the handle's own must agree, so a caller may test either.
		EXPECT_EQ(status, directory.InitCheck());
		EXPECT_EQ(test.valid, status == B_OK);
		std::map<std::string, int32> expected;
		if (test.valid)
			expected["Red"] = 3;
		// The invalid handles are listed too and must give an empty map.
		EXPECT_EQ(expected, List(&directory));
	}
}


// Both folders hold a palette folder, each with a differently named file, so the name that comes
// back tells which one was searched: "Beside" for the link's folder, "Target" for the folder of
// the file it points to.
TEST(FindPaletteDirectory, LooksBesideALinkedAddOnNotItsTarget)
{
	TempFolder root;
	fs::create_directory(root.Path() / "real");
	fs::create_directory(root.Path() / "real" / kPaletteDirectoryName);
	root.Write("real/Probe", "");
	root.Write(std::string("real/") + kPaletteDirectoryName + "/Target.txt",
		kColors);
	fs::create_directory(root.Path() / "linked");
	fs::create_directory(root.Path() / "linked" / kPaletteDirectoryName);
	root.Write(std::string("linked/") + kPaletteDirectoryName + "/Beside.txt",
		kColors);
	fs::create_symlink(root.Path() / "real" / "Probe",
		root.Path() / "linked" / "Probe");

	BDirectory directory;
	ASSERT_EQ(B_OK, FindFor(root.Path() / "linked" / "Probe", &directory));
	EXPECT_EQ((std::map<std::string, int32>{{"Beside", 3}}), List(&directory));
}


TEST(FindPaletteDirectory, NullReferenceGivesAnInvalidHandle)
{
	BDirectory directory;
	EXPECT_NE(B_OK, FindPaletteDirectory(NULL, &directory));
	// The handle is checked as well as the status, and listing it must give nothing.
	EXPECT_NE(B_OK, directory.InitCheck());
	EXPECT_TRUE(List(&directory).empty());
}


TEST(ListPaletteDirectory, GivesEveryEntryThatHoldsAPalette)
{
	TempFolder root;
	TempFolder outside;
	// The target lies in a second folder so that it is not an entry of the listed one. The
	// expected name is "Linked", from the link itself, and not "Far".
	std::string linked = outside.Write("Far.txt", "#ffffff\n");
	root.Write("Fire.TXT", kColors);
	root.Write("sunset.txt.old", "#ff8000\n#000000\n");
	root.Write("Notes", "; only a comment\n");
	root.Write("Empty.txt", "");
	// The name ends like a palette's, but folders are not entered, so "Inner" must not appear.
	fs::create_directory(root.Path() / "Folder.txt");
	root.Write("Folder.txt/Inner.txt", kColors);
	fs::create_symlink(linked, root.Path() / "Linked.txt");
	fs::create_symlink(root.Path() / "missing", root.Path() / "Dangling.txt");
	// Not files: skipped without blocking on the FIFO or reading for ever.
	ASSERT_EQ(0, mkfifo((root.Path() / "Pipe.txt").c_str(), 0600));
	fs::create_symlink("/dev/zero", root.Path() / "Zero.txt");
	// Here the entry itself is a link, so the FIFO is recognised only by looking at what the link
	// leads to.
	fs::create_symlink(root.Path() / "Pipe.txt", root.Path() / "ToPipe.txt");

	BDirectory directory(root.Path().c_str());
	ASSERT_EQ(B_OK, directory.InitCheck());
	// Three of the ten entries remain: the others are without colours, not regular files, or
	// dangling.
	const std::map<std::string, int32> expected = {{"Fire", 3},
		{"sunset.old", 2}, {"Linked", 1}};
	EXPECT_EQ(expected, List(&directory));
	// A second listing starts again from the first entry.
	EXPECT_EQ(expected, List(&directory));
}

}	// namespace
