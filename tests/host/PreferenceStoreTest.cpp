/*
 * Checks how settings messages are kept as one file per name in a folder: naming, replacing,
 * reading back, and what happens with files that are damaged, special or left over. Most tests
 * work in a HostFolder of their own and compare both the returned status and what is on disk
 * afterwards. Two rules recur: a failed Retrieve() leaves the message empty, whatever it held
 * before, and constructing a store is what clears out leftovers. Where a warning is expected,
 * standard error is captured around the one call that prints it.
 */
#include "HostRun.h"

#include <delivery/PreferenceStore.h>

#include <Message.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>


TEST(PreferenceStore, FileNamesCannotLeaveTheFolder)
{
	// Letters, digits, '_' and '-' stay, and other bytes become '%' with two hex digits. "a b%"
	// gives "a%20b%25": the percent sign is escaped too, so an escaped name cannot be confused
	// with a literal one. Escaping '/' and '.' keeps "../" from being a path.
	struct Case {
		const char* name;
		const char* file;
	} cases[] = {
		{"Flitscope", "Flitscope.msg"},
		{"Tray_wave-2", "Tray_wave-2.msg"},
		{".", "%2E.msg"},
		{"..", "%2E%2E.msg"},
		{"../../etc/passwd", "%2E%2E%2F%2E%2E%2Fetc%2Fpasswd.msg"},
		{"a b%", "a%20b%25.msg"},
		{"\xC3\xA9", "%C3%A9.msg"},
		{"", ".msg"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(PreferenceStore::FileNameFor(c.name), c.file) << c.name;
}


TEST(PreferenceStore, DefaultFolderFollowsTheEnvironment)
{
	const char* savedConfig = getenv("XDG_CONFIG_HOME");
	const char* savedHome = getenv("HOME");
	// Copied because setenv() may invalidate what getenv() returned. The old pointers serve below
	// only to tell whether a variable was set.
	std::string config = savedConfig ? savedConfig : "";
	std::string home = savedHome ? savedHome : "";

	setenv("XDG_CONFIG_HOME", "/cfg", 1);
	EXPECT_EQ(PreferenceStore::DefaultFolder(), "/cfg/orphix");
	// Relative values are ignored, as the base directory rules say.
	setenv("XDG_CONFIG_HOME", "relative", 1);
	setenv("HOME", "/home/someone", 1);
	EXPECT_EQ(PreferenceStore::DefaultFolder(), "/home/someone/.config/orphix");
	unsetenv("XDG_CONFIG_HOME");
	EXPECT_EQ(PreferenceStore::DefaultFolder(), "/home/someone/.config/orphix");

	// No else is needed here, as the variable was unset just above.
	if (savedConfig)
		setenv("XDG_CONFIG_HOME", config.c_str(), 1);
	if (savedHome)
		setenv("HOME", home.c_str(), 1);
	else
		unsetenv("HOME");
}


TEST(PreferenceStore, StoresAtomicallyAndReadsBack)
{
	HostFolder folder;
	// None of these three folders exists yet, so the store has to make the whole chain.
	PreferenceStore store(folder.File("deep/er/settings"));

	BMessage empty(1);
	// A field put in beforehand shows that Retrieve() empties the message even when there is no
	// file.
	empty.AddString("left", "over");
	EXPECT_EQ(store.Retrieve("Missing", &empty), B_ENTRY_NOT_FOUND);
	EXPECT_TRUE(empty.IsEmpty());

	BMessage first;
	first.AddString("FLS:Palette", "Ember");
	first.AddBool("FLS:ToolTip", false);
	ASSERT_EQ(store.Store("Flitscope", &first), B_OK);
	BMessage second;
	second.AddString("FLS:Palette", "Sea");
	ASSERT_EQ(store.Store("Flitscope", &second), B_OK);

	BMessage read;
	ASSERT_EQ(store.Retrieve("Flitscope", &read), B_OK);
	const char* palette = NULL;
	EXPECT_EQ(read.FindString("FLS:Palette", &palette), B_OK);
	EXPECT_STREQ(palette, "Sea");
	// The second message never had this field, so its absence shows that a store replaces the
	// whole file and does not merge into it.
	EXPECT_FALSE(read.HasBool("FLS:ToolTip"));

	// One file, no temporary left behind, the new folders private.
	std::vector<std::string> names;
	DIR* dir = opendir(store.Folder().c_str());
	ASSERT_NE(dir, nullptr);
	while (struct dirent* entry = readdir(dir)) {
		if (entry->d_name[0] != '.')
			names.push_back(entry->d_name);
	}
	closedir(dir);
	EXPECT_EQ(names, std::vector<std::string>{"Flitscope.msg"});
	struct stat st;
	ASSERT_EQ(stat(store.Folder().c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0700u);

	// The same again is not written again (each write is a new file); a
	// change is.
	std::string path = store.Folder() + "/Flitscope.msg";
	struct stat before, after;
	ASSERT_EQ(stat(path.c_str(), &before), 0);
	ASSERT_EQ(store.Store("Flitscope", &second), B_OK);
	ASSERT_EQ(stat(path.c_str(), &after), 0);
	// The inode tells the two cases apart: a file written anew and renamed into place gets another
	// one, while a skipped write leaves it alone.
	EXPECT_EQ(after.st_ino, before.st_ino);
	ASSERT_EQ(store.Store("Flitscope", &first), B_OK);
	ASSERT_EQ(stat(path.c_str(), &after), 0);
	EXPECT_NE(after.st_ino, before.st_ino);
	ASSERT_EQ(store.Retrieve("Flitscope", &read), B_OK);
	// FindString() hands out a pointer into the message, so it is looked up again after the
	// message was filled anew.
	EXPECT_EQ(read.FindString("FLS:Palette", &palette), B_OK);
	EXPECT_STREQ(palette, "Ember");
}


TEST(PreferenceStore, DamagedFilesReadEmptyAndStayUntilTheNextStore)
{
	HostFolder folder;
	PreferenceStore store(folder.Path());
	BMessage good;
	good.AddInt32("runs", 3);
	ASSERT_EQ(store.Store("Traywave", &good), B_OK);
	std::string path = folder.File("Traywave.msg");
	std::string flat = ReadFile(path);

	// A message cut in half, text that never was one, and an empty file.
	for (const std::string& damage : {flat.substr(0, flat.size() / 2),
			 std::string("not a message at all"), std::string()}) {
		WriteFile(path, damage);
		BMessage read;
		read.AddInt32("stale", 1);
		testing::internal::CaptureStderr();
		EXPECT_EQ(store.Retrieve("Traywave", &read), B_BAD_DATA);
		std::string warning = testing::internal::GetCapturedStderr();
		EXPECT_EQ(warning,
			"orphix: warning: damaged settings file " + path + " ignored\n");
		EXPECT_TRUE(read.IsEmpty());
		// Reading must not repair or delete the file, so its owner can still look at it.
		EXPECT_EQ(ReadFile(path), damage);
	}
	// The settings equal those stored first, yet the file no longer holds them, so this store must
	// not be skipped as unchanged.
	ASSERT_EQ(store.Store("Traywave", &good), B_OK);
	BMessage read;
	EXPECT_EQ(store.Retrieve("Traywave", &read), B_OK);
	int32 runs = 0;
	EXPECT_EQ(read.FindInt32("runs", &runs), B_OK);
	EXPECT_EQ(runs, 3);
}


TEST(PreferenceStore, UnwritableFolderFailsWithAMessage)
{
	HostFolder folder;
	// A regular file stands where a folder is needed. Unlike permission bits, this stops root as
	// well.
	WriteFile(folder.File("file"), "x");
	PreferenceStore store(folder.File("file/settings"));
	BMessage message;
	testing::internal::CaptureStderr();
	EXPECT_NE(store.Store("Flitscope", &message), B_OK);
	std::string error = testing::internal::GetCapturedStderr();
	EXPECT_NE(error.find(folder.File("file/settings")), std::string::npos)
		<< error;
	EXPECT_TRUE(store.StoreFailed());
}


TEST(PreferenceStore, SpecialFilesReadEmptyWithoutBlocking)
{
	HostFolder folder;
	PreferenceStore store(folder.Path());
	std::string fifo = folder.File("Fifo.msg");
	// Opening a pipe for reading normally waits for a writer, and /dev/zero never ends. A plain
	// open and read would hang on the first and run on without limit on the second.
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	ASSERT_EQ(symlink("/dev/zero", folder.File("Zero.msg").c_str()), 0);
	for (const char* name : {"Fifo", "Zero"}) {
		BMessage read;
		read.AddInt32("stale", 1);
		testing::internal::CaptureStderr();
		EXPECT_EQ(store.Retrieve(name, &read), B_ERROR) << name;
		std::string error = testing::internal::GetCapturedStderr();
		EXPECT_EQ(error,
			"orphix: " + folder.File(std::string(name) + ".msg")
				+ ": cannot read settings: not a regular file\n");
		EXPECT_TRUE(read.IsEmpty());
	}
}


// What a store killed between creating its temporary file and renaming it
// leaves behind, and what one still writing holds.
TEST(PreferenceStore, LeftoversOfAKilledStoreGoWhenTheNextRunStarts)
{
	HostFolder folder;
	WriteFile(folder.File("Flitscope.msg"), "kept");
	WriteFile(folder.File("Flitscope.msg.a1B2c3"), "left over");
	WriteFile(folder.File("Traywave.msg.zzzzzz"), "");
	// Only three characters follow ".msg.", not the six of a temporary name, so it has to stay.
	WriteFile(folder.File("notes.msg.txt"), "not ours");
	WriteFile(folder.File("Busy.msg.Q9q9Q9"), "being written");
	ASSERT_EQ(mkfifo(folder.File("Pipe.msg.PPPPPP").c_str(), 0600), 0);
	// flock() belongs to the open file, so a lock taken through this descriptor also counts
	// against another open in the same process. It stands for a store still writing.
	int busy = open(folder.File("Busy.msg.Q9q9Q9").c_str(), O_RDONLY);
	ASSERT_GE(busy, 0);
	ASSERT_EQ(flock(busy, LOCK_EX), 0);

	PreferenceStore store(folder.Path());
	// Closing drops the lock, so it must come after the constructor has looked through the folder.
	close(busy);
	std::vector<std::string> names;
	DIR* dir = opendir(folder.Path().c_str());
	ASSERT_NE(dir, nullptr);
	while (struct dirent* entry = readdir(dir)) {
		if (entry->d_name[0] != '.')
			names.push_back(entry->d_name);
	}
	closedir(dir);
	// readdir() promises no order. Sorting by bytes puts capitals first, hence "notes.msg.txt" at
	// the end.
	std::sort(names.begin(), names.end());
	std::vector<std::string> expected = {"Busy.msg.Q9q9Q9", "Flitscope.msg",
		"Pipe.msg.PPPPPP", "notes.msg.txt"};
	EXPECT_EQ(names, expected);
	EXPECT_EQ(ReadFile(folder.File("Flitscope.msg")), "kept");
}


// Settings are written by the kit's replacing file: its leftovers go at the
// next start as well, and the file stays the owner's alone.
TEST(PreferenceStore, ReplacingFileLeftoversGoAndSettingsStayPrivate)
{
	HostFolder folder;
	WriteFile(folder.File("Flitscope.msg.unfinished-a1B2c3"), "killed");
	WriteFile(folder.File("notes.txt.unfinished-a1B2c3"), "not ours");

	PreferenceStore store(folder.Path());
	EXPECT_NE(access(folder.File("Flitscope.msg.unfinished-a1B2c3").c_str(),
				  F_OK),
		0);
	EXPECT_EQ(ReadFile(folder.File("notes.txt.unfinished-a1B2c3")), "not ours");

	BMessage settings;
	settings.AddBool("FLS:ToolTip", true);
	// Under this mask a file created with 0666 would become 0644, so 0600 below can't come from
	// the mask. The old mask returns before the ASSERT, which may leave the test early.
	mode_t old = umask(022);
	status_t status = store.Store("Flitscope", &settings);
	umask(old);
	ASSERT_EQ(status, B_OK);
	struct stat st;
	ASSERT_EQ(stat(folder.File("Flitscope.msg").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
}
