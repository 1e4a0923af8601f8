/*
 * Checks folders, entries, refs and paths against a small real tree that holds links to a file, to
 * a folder and to nothing. SetUp builds the tree anew for each StorageTest case and resolves its
 * root first, so expected paths can be made by adding names to fRoot; TearDown removes it all.
 * Results are compared with the names known from the tree or with what readdir gives. The Path
 * case does without the fixture and works on absolute system paths.
 */
#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A temporary folder:
//   plain.txt, sub/, sub/inner.txt, link.txt -> plain.txt,
//   linkdir -> sub, dangling -> missing
// plus elsewhere/addon -> <root>/plain.txt, a link held in another folder.
class StorageTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/kits-storage-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		// The folder as the file system names it, links in /tmp resolved.
		char* real = realpath(pattern, NULL);
		// realpath allocates its result, so the text is copied into fRoot and the buffer freed.
		fRoot = real;
		free(real);
		Write(fRoot + "/plain.txt");
		ASSERT_EQ(0, mkdir((fRoot + "/sub").c_str(), 0755));
		Write(fRoot + "/sub/inner.txt");
		// A relative target counts from the folder holding the link. The addon link lies one level
		// down and is therefore given the full path.
		ASSERT_EQ(0, symlink("plain.txt", (fRoot + "/link.txt").c_str()));
		ASSERT_EQ(0, symlink("sub", (fRoot + "/linkdir").c_str()));
		ASSERT_EQ(0, symlink("missing", (fRoot + "/dangling").c_str()));
		ASSERT_EQ(0, mkdir((fRoot + "/elsewhere").c_str(), 0755));
		ASSERT_EQ(0, symlink((fRoot + "/plain.txt").c_str(),
			(fRoot + "/elsewhere/addon").c_str()));
	}

	void TearDown() override
	{
		std::filesystem::remove_all(fRoot);
	}

	static void Write(const std::string& path)
	{
		FILE* file = fopen(path.c_str(), "w");
		ASSERT_NE(nullptr, file);
		fputs("1 2 3\n", file);
		fclose(file);
	}

	// Left unsorted on purpose of comparison: it is the raw order of the file system, less "." and
	// "..", which the kit's listing has to match.
	std::vector<std::string> ReaddirOrder(const std::string& path)
	{
		std::vector<std::string> names;
		DIR* dir = opendir(path.c_str());
		while (struct dirent* item = readdir(dir)) {
			if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0)
				names.push_back(item->d_name);
		}
		closedir(dir);
		return names;
	}

	std::string fRoot;
};

}	// namespace


TEST_F(StorageTest, ListingKeepsTheFileSystemOrderAndLinksAsLinks)
{
	BDirectory dir(fRoot.c_str());
	ASSERT_EQ(B_OK, dir.InitCheck());
	EXPECT_STREQ(fRoot.c_str(), dir._Path());
	// The top level only: plain.txt, sub, link.txt, linkdir, dangling and elsewhere. What lies
	// inside the two folders is not counted.
	EXPECT_EQ(6, dir.CountEntries());

	// The second pass shows that Rewind brings back the whole listing after it has been read to
	// its end.
	for (int pass = 0; pass < 2; pass++) {
		ASSERT_EQ(B_OK, dir.Rewind());
		std::vector<std::string> names;
		BEntry entry;
		while (dir.GetNextEntry(&entry, false) == B_OK) {
			char name[B_FILE_NAME_LENGTH];
			ASSERT_EQ(B_OK, entry.GetName(name));
			names.push_back(name);
			BPath path;
			ASSERT_EQ(B_OK, entry.GetPath(&path));
			EXPECT_EQ(fRoot + "/" + name, path.Path());
			EXPECT_STREQ(name, path.Leaf());

			std::string n = name;
			// Each entry answers for itself and not for its target: link.txt is a link and no
			// file, linkdir a link and no folder.
			EXPECT_EQ(n == "link.txt" || n == "linkdir" || n == "dangling",
				entry.IsSymLink())
				<< n;
			EXPECT_EQ(n == "sub" || n == "elsewhere", entry.IsDirectory()) << n;
			EXPECT_EQ(n == "plain.txt", entry.IsFile()) << n;
		}
		EXPECT_EQ(ReaddirOrder(fRoot), names);
		BEntry end;
		EXPECT_EQ(B_ENTRY_NOT_FOUND, dir.GetNextEntry(&end));
	}
}


TEST_F(StorageTest, TraverseResolvesALinkAndOnlyWhenAsked)
{
	BDirectory dir(fRoot.c_str());
	BEntry kept(&dir, "link.txt", false);
	ASSERT_EQ(B_OK, kept.InitCheck());
	EXPECT_TRUE(kept.IsSymLink());
	EXPECT_STREQ((fRoot + "/link.txt").c_str(), kept._Path());

	BEntry resolved(&dir, "link.txt", true);
	ASSERT_EQ(B_OK, resolved.InitCheck());
	EXPECT_TRUE(resolved.IsFile());
	EXPECT_STREQ((fRoot + "/plain.txt").c_str(), resolved._Path());

	BEntry folder(&dir, "linkdir", true);
	EXPECT_TRUE(folder.IsDirectory());
	BDirectory viaLink(&folder);
	ASSERT_EQ(B_OK, viaLink.InitCheck());
	// The link was resolved to sub, which holds inner.txt alone.
	EXPECT_EQ(1, viaLink.CountEntries());

	// A link that leads nowhere cannot be followed, but is an entry itself.
	EXPECT_NE(B_OK, BEntry(&dir, "dangling", true).InitCheck());
	EXPECT_EQ(B_OK, BEntry(&dir, "dangling", false).InitCheck());
}


TEST_F(StorageTest, ParentOfALinkedFileIsTheFolderHoldingTheLink)
{
	entry_ref ref;
	ASSERT_EQ(B_OK,
		get_ref_for_path((fRoot + "/elsewhere/addon").c_str(), &ref));
	EXPECT_STREQ("addon", ref.name);

	entry_ref copy = ref;
	EXPECT_TRUE(copy == ref);

	BEntry entry(&copy, false);
	ASSERT_EQ(B_OK, entry.InitCheck());
	BDirectory parent;
	ASSERT_EQ(B_OK, entry.GetParent(&parent));
	// The file the link names lies in fRoot; the parent still goes by where the link is.
	EXPECT_STREQ((fRoot + "/elsewhere").c_str(), parent._Path());

	BEntry parentEntry;
	ASSERT_EQ(B_OK, entry.GetParent(&parentEntry));
	EXPECT_TRUE(parentEntry.IsDirectory());

	// Following the same ref resolves to the file the link names.
	BEntry followed(&copy, true);
	EXPECT_STREQ((fRoot + "/plain.txt").c_str(), followed._Path());

	// A ref name is a single leaf.
	entry_ref sneaky = ref;
	// From elsewhere this name would lead to a plain.txt that exists, so the error comes from the
	// slash in the name and not from a missing file.
	sneaky.set_name("../plain.txt");
	EXPECT_EQ(B_BAD_VALUE, BEntry(&sneaky).InitCheck());
}


TEST_F(StorageTest, DirectoryAcceptsOnlyFolders)
{
	struct Case {
		std::string	path;
		status_t	expected;
	};
	const Case cases[] = {
		{fRoot, B_OK},
		{fRoot + "/linkdir", B_OK},
		{fRoot + "/plain.txt", B_NOT_A_DIRECTORY},
		{fRoot + "/link.txt", B_NOT_A_DIRECTORY},
		{fRoot + "/missing", B_ENTRY_NOT_FOUND},
		{fRoot + "/dangling", B_ENTRY_NOT_FOUND},
	};
	for (const Case& c : cases) {
		// Each path is tried directly and by way of a BEntry, and both must end in the same code.
		// A link to a folder is accepted; one to a file fails as the file itself does.
		BDirectory dir;
		EXPECT_EQ(c.expected, dir.SetTo(c.path.c_str())) << c.path;
		EXPECT_EQ(c.expected, dir.InitCheck()) << c.path;
		BEntry entry(c.path.c_str());
		BDirectory fromEntry(&entry);
		EXPECT_EQ(c.expected, fromEntry.InitCheck()) << c.path;
	}

	BDirectory dir(fRoot.c_str());
	BDirectory sub(&dir, "sub");
	ASSERT_EQ(B_OK, sub.InitCheck());
	EXPECT_TRUE(dir.Contains("sub/inner.txt"));
	EXPECT_FALSE(dir.Contains("nothing"));
	BDirectory copy(sub);
	EXPECT_STREQ(sub._Path(), copy._Path());
	dir.Unset();
	EXPECT_EQ(B_NO_INIT, dir.InitCheck());
	BEntry entry;
	EXPECT_NE(B_OK, dir.GetNextEntry(&entry));
	// An entry in a folder that does not exist is no entry at all.
	EXPECT_EQ(B_ENTRY_NOT_FOUND,
		BEntry((fRoot + "/missing/x").c_str()).InitCheck());
	// Only the last part is missing here. Its folder exists, so the entry is valid as a name for
	// something not made yet.
	EXPECT_EQ(B_OK, BEntry((fRoot + "/not-yet").c_str()).InitCheck());
}


TEST(Path, LeafParentAppendAndNormalizing)
{
	struct Case {
		const char*	dir;
		const char*	leaf;
		const char*	path;
		const char*	expectedLeaf;
	};
	// Doubled and trailing slashes, "." and ".." are all gone from the result: "/usr//share/"
	// becomes "/usr/share". The root keeps its slash and has an empty leaf.
	const Case cases[] = {
		{"/usr/share", NULL, "/usr/share", "share"},
		{"/usr//share/", NULL, "/usr/share", "share"},
		{"/usr/./share", "fonts", "/usr/share/fonts", "fonts"},
		{"/usr/share/fonts/..", NULL, "/usr/share", "share"},
		{"/", NULL, "/", ""},
		{"/Fire.TXT", NULL, "/Fire.TXT", "Fire.TXT"},
	};
	for (const Case& c : cases) {
		BPath path(c.dir, c.leaf);
		ASSERT_EQ(B_OK, path.InitCheck()) << c.dir;
		EXPECT_STREQ(c.path, path.Path()) << c.dir;
		EXPECT_STREQ(c.expectedLeaf, path.Leaf()) << c.dir;
	}

	BPath path("/usr/share");
	BPath parent;
	ASSERT_EQ(B_OK, path.GetParent(&parent));
	EXPECT_STREQ("/usr", parent.Path());
	// Source and result are the same object, so GetParent must be done with the old path before it
	// stores the new one. The root then has no parent to give.
	ASSERT_EQ(B_OK, parent.GetParent(&parent));
	EXPECT_STREQ("/", parent.Path());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, parent.GetParent(&parent));

	ASSERT_EQ(B_OK, path.Append("fonts/truetype"));
	EXPECT_STREQ("/usr/share/fonts/truetype", path.Path());
	// An absolute path cannot be appended, and the refusal leaves the path as it was.
	EXPECT_EQ(B_BAD_VALUE, path.Append("/etc"));
	EXPECT_TRUE(path == "/usr/share/fonts/truetype");

	BPath unset;
	EXPECT_EQ(B_NO_INIT, unset.InitCheck());
	EXPECT_EQ(NULL, unset.Path());
	EXPECT_EQ(B_BAD_VALUE, BPath("/usr", "/etc").InitCheck());
	// The ".." is not merely cut off with the name before it: after a folder that does not exist
	// it is an error.
	EXPECT_NE(B_OK, BPath("/no/such/folder/..", NULL).InitCheck());
}
