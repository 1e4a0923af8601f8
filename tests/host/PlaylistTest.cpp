/*
 * Checks how a Playlist turns paths into an ordered list of songs: folders searched, playlist
 * files read, loops and bombs cut, songs inserted and moved. The tests that touch the disk build
 * small trees in a HostFolder, hand paths to Add or Insert, and compare the returned count, the
 * songs in order and the exact text of the problems. Add appends to the problem vector and never
 * empties it, so a test clears it before looking at one call alone. The Playlist also carries
 * state from call to call, such as its songs and the problems it has already told, so the order of
 * calls within a test matters.
 */
#include "HostRun.h"
#include "player/Playlist.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>

using namespace std::string_literals;

namespace {

// Gives the songs in playing order with the folder's own path cut off, so that expected lists can
// be written as short relative names. A song outside the folder keeps its whole path and so fails
// the comparison visibly.
std::vector<std::string>
Songs(const Playlist& playlist, const HostFolder& folder)
{
	std::vector<std::string> songs;
	for (int32 i = 0; i < playlist.CountSongs(); i++) {
		std::string song = playlist.SongAt(i);
		// Searching from position 0 makes this a prefix test. The slash belongs to the prefix, so
		// a neighbour whose name merely begins with the folder's name is not shortened.
		if (song.rfind(folder.Path() + "/", 0) == 0)
			song.erase(0, folder.Path().size() + 1);
		songs.push_back(song);
	}
	return songs;
}

}	// namespace


TEST(Playlist, NaturalOrder)
{
	// Digits compare by value, so 2 precedes 10 and 007 precedes 8. Letters compare without case:
	// by bytes, "B" (0x42) would come before "a" (0x61). A text that is the beginning of another
	// comes first, the empty one included.
	struct Case {
		const char*	before;
		const char*	after;
	} cases[] = {
		{"2 x", "10 x"},
		{"track 9.wav", "track 10.wav"},
		{"a", "B"},
		{"x2", "x2a"},
		{"007", "8"},
		{"", "a"},
	};
	for (const Case& c : cases) {
		EXPECT_TRUE(Playlist::NaturalLess(c.before, c.after))
			<< c.before << " < " << c.after;
		// Checked the other way round too, because a comparison that is true both ways is no valid
		// order for sorting.
		EXPECT_FALSE(Playlist::NaturalLess(c.after, c.before))
			<< c.after << " !< " << c.before;
	}
	EXPECT_FALSE(Playlist::NaturalLess("same", "same"));
}


TEST(Playlist, FolderIsSearchedDeepInNaturalOrder)
{
	HostFolder folder;
	std::filesystem::create_directories(folder.File("music/Disc 10"));
	std::filesystem::create_directories(folder.File("music/Disc 2"));
	// Seven files, four songs: the text and the picture are left out by extension and the dot file
	// as hidden, while .FLAC counts despite its capitals.
	for (const char* name : {"music/10 x.wav", "music/2 x.FLAC",
			 "music/notes.txt", "music/.hidden.wav", "music/Disc 10/1.mp3",
			 "music/Disc 2/1.ogg", "music/cover.png"})
		WriteFile(folder.File(name), "");

	Playlist playlist;
	std::vector<std::string> problems;
	EXPECT_EQ(playlist.Add(folder.File("music"), &problems), 4);
	EXPECT_TRUE(problems.empty());
	// A folder's own files come before those of its subfolders, and the subfolders are in natural
	// order too: Disc 2 before Disc 10.
	EXPECT_EQ(Songs(playlist, folder),
		std::vector<std::string>({"music/2 x.FLAC", "music/10 x.wav",
			"music/Disc 2/1.ogg", "music/Disc 10/1.mp3"}));
}


TEST(Playlist, EachPlaylistFormWithRelativePathsAndMissingEntries)
{
	HostFolder folder;
	std::filesystem::create_directories(folder.File("lists/sub"));
	for (const char* name :
		{"a.wav", "b.wav", "lists/sub/c.wav", "with space.wav"})
		WriteFile(folder.File(name), "");

	// Comments, CRLF, a byte-order mark, relative and absolute paths, a
	// file URL, and a missing entry named twice.
	WriteFile(folder.File("lists/one.m3u"),
		"#EXTM3U\r\n"
		"#EXTINF:12,Artist - A\r\n../a.wav\r\n\r\n"
		"sub/c.wav\r\n"
			+ folder.File("b.wav")
			+ "\r\n"
			  "gone.wav\r\ngone.wav\r\n");
	WriteFile(folder.File("lists/two.m3u8"),
		"\xEF\xBB\xBF../b.wav\n"
		"file://"
			+ folder.Path() + "/with%20space.wav\n");
	// Entries play by their number, not by their place: File1 stands below File2 and yet comes
	// first. The key file3 is taken in lower case and with spaces around the equals sign.
	WriteFile(folder.File("lists/three.pls"),
		"[playlist]\n"
		"; a comment\nNumberOfEntries=3\nFile2=../a.wav\nTitle2=A\n"
		"File1=sub/c.wav\nfile3 = missing.wav\nVersion=2\n");

	struct Case {
		const char*					list;
		std::vector<std::string>	songs;
		std::vector<std::string>	problems;
	} cases[] = {
		{"lists/one.m3u", {"a.wav", "lists/sub/c.wav", "b.wav"},
			{"lists/one.m3u:7: gone.wav: no such file; skipped"}},
		{"lists/two.m3u8", {"b.wav", "with space.wav"}, {}},
		{"lists/three.pls", {"lists/sub/c.wav", "a.wav"},
			{"lists/three.pls:7: missing.wav: no such file; skipped"}},
	};
	for (const Case& c : cases) {
		Playlist playlist;
		std::vector<std::string> problems;
		playlist.Add(folder.File(c.list), &problems);
		EXPECT_EQ(Songs(playlist, folder), c.songs) << c.list;
		std::vector<std::string> expected;
		for (const std::string& problem : c.problems)
			expected.push_back(folder.Path() + "/" + problem);
		EXPECT_EQ(problems, expected) << c.list;
		// Added again, the same missing entry is not reported again.
		problems.clear();
		playlist.Add(folder.File(c.list), &problems);
		EXPECT_TRUE(problems.empty()) << c.list;
	}
}


TEST(Playlist, ArgumentsThatAreMissingOrNamePlaylistsInALoop)
{
	HostFolder folder;
	WriteFile(folder.File("a.wav"), "");
	WriteFile(folder.File("self.m3u"), "a.wav\nself.m3u\n");
	Playlist playlist;
	std::vector<std::string> problems;
	playlist.Add(folder.File("nothing.wav"), &problems);
	EXPECT_EQ(problems,
		std::vector<std::string>(
			{folder.File("nothing.wav") + ": no such file or folder"}));
	// A file named on its own plays whatever its name.
	WriteFile(folder.File("odd.bin"), "");
	EXPECT_EQ(playlist.Add(folder.File("odd.bin"), &problems), 1);

	problems.clear();
	// The count is what this call added: a.wav once, and nothing for the entry that names the list
	// itself.
	EXPECT_EQ(playlist.Add(folder.File("self.m3u"), &problems), 1);
	EXPECT_EQ(problems,
		std::vector<std::string>({folder.File("self.m3u")
			+ ": playlist loops back to itself; skipped"}));
}


TEST(Playlist, LoopsAreWalkedOnceAndDeepNestingEnds)
{
	HostFolder folder;
	namespace fs = std::filesystem;
	// Each loop named several times: walking each again at every level
	// would take for ever.
	fs::create_directories(folder.File("music"));
	WriteFile(folder.File("music/1.wav"), "");
	// The target "." is relative to the link's own folder, so each link leads back to music.
	for (const char* name : {"again", "more", "still"})
		fs::create_directory_symlink(".", folder.File("music") + "/" + name);
	WriteFile(folder.File("loop.m3u"),
		"loop.m3u\nloop.m3u\nloop.m3u\n"
		"music/1.wav\n");

	Playlist playlist;
	std::vector<std::string> problems;
	EXPECT_EQ(playlist.Add(folder.File("music"), &problems), 1);
	EXPECT_EQ(playlist.Add(folder.File("loop.m3u"), &problems), 1);
	// Each folder link is told under its own path, but loop.m3u, which names itself three times,
	// is told once. Both calls wrote into the same vector.
	EXPECT_EQ(problems,
		std::vector<std::string>({folder.File("music/again")
				+ ": folder loops back into itself; skipped",
			folder.File("music/more")
				+ ": folder loops back into itself; skipped",
			folder.File("music/still")
				+ ": folder loops back into itself; skipped",
			folder.File("loop.m3u")
				+ ": playlist loops back to itself; skipped"}));

	// Nesting that does not loop still ends at the limit.
	std::string path = folder.File("deep");
	for (int i = 0; i < 20; i++)
		path += "/d";
	fs::create_directories(path);
	WriteFile(path + "/x.wav", "");
	problems.clear();
	EXPECT_EQ(playlist.Add(folder.File("deep"), &problems), 0);
	// An ASSERT, since the next line reads the first element and must not run on an empty vector.
	ASSERT_EQ(problems.size(), 1u);
	EXPECT_NE(problems[0].find("folders nested too deep"), std::string::npos);
}


TEST(Playlist, OnlyARegularFileIsReadAsAPlaylist)
{
	HostFolder folder;
	// A FIFO would block the reader until some writer came.
	ASSERT_EQ(mkfifo(folder.File("pipe.m3u").c_str(), 0600), 0);
	std::filesystem::create_directories(folder.File("folder.pls"));
	WriteFile(folder.File("in.wav"), "");
	WriteFile(folder.File("folder.pls/in.wav"), "");

	Playlist playlist;
	std::vector<std::string> problems;
	EXPECT_EQ(playlist.Add(folder.File("pipe.m3u"), &problems), 0);
	// A folder is searched whatever its name.
	EXPECT_EQ(playlist.Add(folder.File("folder.pls"), &problems), 1);
	// An entry is shown escaped: it cannot clear the terminal.
	WriteFile(folder.File("odd.m3u"), "\x1b[2Jgone.wav\nin\0.wav\n"s);
	// The s suffix keeps the bytes after the NUL; as a plain literal the text would end at "in".
	EXPECT_EQ(playlist.Add(folder.File("odd.m3u"), &problems), 0);
	EXPECT_EQ(problems,
		std::vector<std::string>({folder.File("pipe.m3u")
				+ ": cannot read playlist: not a regular file",
			folder.File("odd.m3u")
				+ ":1: \\x1b[2Jgone.wav: no such file; skipped",
			folder.File("odd.m3u")
				+ ":2: in\\x00.wav: no such file; skipped"}));
}


TEST(Playlist, FileUrlsAreLocalOnlyWithoutAHostOrForLocalhost)
{
	HostFolder folder;
	WriteFile(folder.File("x.wav"), "");
	std::string x = folder.File("x.wav");
	// The scheme and localhost are matched without case. In a refused host, percent codes stay as
	// written, so %1b is not decoded, while raw control bytes are shown as \x1b and \x07.
	struct Case {
		std::string	entry;
		const char*	problem;	// NULL: plays x.wav
	} cases[] = {
		{"file://" + x, NULL},
		{"file://localhost" + x, NULL},
		{"FILE://LocalHost" + x, NULL},
		{"file://nas.example" + x, "not on this computer (host nas.example)"},
		// A host alone once played the playlist's own folder.
		{"file://server", "not on this computer (host server)"},
		{"file://localhost", "names no file"},
		{"file://", "names no file"},
		{"file://h%1b]0;x%07st" + x,
			"not on this computer (host h%1b]0;x%07st)"},
		{"file://\x1b]0;x\x07" + x,
			"not on this computer (host \\x1b]0;x\\x07)"},
	};
	for (const Case& c : cases) {
		WriteFile(folder.File("url.m3u"), c.entry + "\n");
		Playlist playlist;
		std::vector<std::string> problems;
		playlist.Add(folder.File("url.m3u"), &problems);
		if (c.problem == NULL) {
			EXPECT_EQ(Songs(playlist, folder),
				std::vector<std::string>({"x.wav"}))
				<< c.entry;
			EXPECT_TRUE(problems.empty()) << c.entry;
			continue;
		}
		EXPECT_EQ(playlist.CountSongs(), 0) << c.entry;
		ASSERT_EQ(problems.size(), 1u) << c.entry;
		// Only the start and the end of the message are compared; the middle repeats the entry in
		// its escaped form.
		std::string end = std::string(": ") + c.problem + "; skipped";
		EXPECT_EQ(problems[0].rfind(folder.File("url.m3u") + ":1: file://", 0),
			0u)
			<< problems[0];
		// The size is tested first: with a shorter message the unsigned subtraction would wrap
		// round to a huge position and compare would throw.
		EXPECT_TRUE(problems[0].size() > end.size()
			&& problems[0].compare(problems[0].size() - end.size(), end.size(),
				   end)
				== 0)
			<< problems[0];
	}
}


// Playlists naming each other, and links between folders, multiply a few
// bytes into millions of songs: each limit ends the walk with one line.
TEST(Playlist, BombsEndAtTheLimitsWithOneLine)
{
	HostFolder folder;
	WriteFile(folder.File("s.wav"), "");
	WriteNestedPlaylists(folder);
	// Four links to the next folder at each of 13 levels, no song at the
	// end: a walk that would never end.
	WriteLinkedFolders(folder);

	// Each of these changes one limit and leaves the others at their defaults, so the cut message
	// shows which one ended the walk.
	Playlist::Limits small;
	small.songs = 1000;
	Playlist::Limits few;
	few.entries = 500;
	Playlist::Limits slow;
	slow.time = std::chrono::milliseconds(0);
	struct Case {
		Playlist::Limits	limits;
		const char*			path;
		int32				songs;
		const char*			cut;
	} cases[] = {
		{Playlist::Limits(), "l1.m3u", 100000, "at 100000 songs"},
		{small, "l1.m3u", 1000, "at 1000 songs"},
		{few, "d0", 0, "after 500 entries read"},
		{slow, "d0", 0, "after 0 s of reading"},
	};
	for (const Case& c : cases) {
		Playlist playlist;
		playlist.SetLimits(c.limits);
		std::vector<std::string> problems;
		// What follows the cut is not walked either.
		EXPECT_EQ(playlist.Add({folder.File(c.path), folder.File("s.wav")},
					  &problems),
			c.songs)
			<< c.path;
		EXPECT_EQ(playlist.CountSongs(), c.songs);
		EXPECT_EQ(problems,
			std::vector<std::string>({folder.File(c.path)
				+ ": the playlist is cut " + c.cut + "; the rest is skipped"}));
	}

	// A playlist that is full takes no more, and says so for each Add.
	Playlist playlist;
	playlist.SetLimits(small);
	std::vector<std::string> problems;
	playlist.Add(folder.File("l1.m3u"), &problems);
	problems.clear();
	EXPECT_EQ(playlist.Add(folder.File("s.wav"), &problems), 0);
	EXPECT_EQ(problems,
		std::vector<std::string>({folder.File("s.wav")
			+ ": the playlist is cut at 1000 songs; the rest is skipped"}));

	// A stop asked for ends the walk at once, with nothing said.
	int32 asked = 0;
	// A new list drops the songs and the small limits, which would otherwise cut this walk with a
	// message. The stop check is set afterwards, as the assignment replaces the whole object.
	playlist = Playlist();
	playlist.SetStopCheck([&asked] { return ++asked > 50; });
	problems.clear();
	playlist.Add(folder.File("d0"), &problems);
	EXPECT_TRUE(problems.empty());
	// The check answers no 50 times and yes on call 51. A higher count would mean that the walk
	// went on asking after the yes.
	EXPECT_EQ(asked, 51);
}


TEST(Playlist, APlaylistShowsItsFirstProblemsAndCountsTheRest)
{
	HostFolder folder;
	std::string garbage;
	for (int i = 0; i < 200; i++)
		garbage += "gone " + std::to_string(i) + "\n";
	garbage += "file://elsewhere/x.wav\n";
	WriteFile(folder.File("garbage.m3u"), garbage);
	WriteFile(folder.File("twice.m3u"), "garbage.m3u\ngarbage.m3u\n");

	Playlist playlist;
	std::vector<std::string> problems;
	playlist.Add(folder.File("twice.m3u"), &problems);
	std::vector<std::string> expected;
	for (int i = 0; i < 5; i++) {
		expected.push_back(folder.File("garbage.m3u") + ":"
			+ std::to_string(i + 1) + ": gone " + std::to_string(i)
			+ ": no such file; skipped");
	}
	// The list holds 200 missing names and one foreign URL, 201 problems; five are shown, which
	// leaves 196. Reading it a second time through twice.m3u does not raise the number.
	expected.push_back(
		folder.File("garbage.m3u") + ": 196 more problems not shown");
	EXPECT_EQ(problems, expected);
	problems.clear();
	playlist.Add(folder.File("garbage.m3u"), &problems);
	EXPECT_TRUE(problems.empty());
}


TEST(Playlist, InsertAndMoveKeepEverySongOnce)
{
	HostFolder folder;
	for (const char* name : {"a.wav", "b.wav", "c.wav", "x.wav", "y.wav"})
		WriteFile(folder.File(name), "");
	std::vector<std::string> problems;
	Playlist playlist;
	playlist.Add({folder.File("a.wav"), folder.File("b.wav"),
					 folder.File("c.wav")},
		&problems);
	// The new songs go in before the one at index 1, in the order given.
	EXPECT_EQ(playlist.Insert(1, {folder.File("x.wav"), folder.File("y.wav")},
				  &problems),
		2);
	EXPECT_EQ(Songs(playlist, folder),
		std::vector<std::string>(
			{"a.wav", "x.wav", "y.wav", "b.wav", "c.wav"}));
	// Past the end: at the end.
	playlist.Insert(99, {folder.File("a.wav")}, &problems);
	EXPECT_EQ(Songs(playlist, folder).back(), "a.wav");
	EXPECT_TRUE(problems.empty());

	// The moves build on each other: each case starts from the order the last one left, at first a
	// x y b c a. The target is the song's index after the move, so 0 to 2 gives x y a b c a. With
	// six songs the last valid index is 5, which puts 6 outside.
	struct Case {
		int32 from;
		int32 to;
		const char* order;
	} cases[] = {
		{0, 2, "x y a b c a"},
		{2, 0, "a x y b c a"},
		{5, 0, "a a x y b c"},
		{1, 1, "a a x y b c"},
		// Out of the list: nothing moves.
		{0, 6, "a a x y b c"},
		{-1, 2, "a a x y b c"},
	};
	for (const Case& test : cases) {
		playlist.MoveSong(test.from, test.to);
		std::string order;
		for (const std::string& song : Songs(playlist, folder))
			order += (order.empty() ? "" : " ") + song.substr(0, 1);
		EXPECT_EQ(order, test.order) << test.from << " to " << test.to;
	}
}
