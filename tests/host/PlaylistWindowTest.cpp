// The playlist window on the virtual screen: the player's list shown, and
// what the user does with it asked of the player.
#include "HostRun.h"
#include "shared/PlayerRequests.h"
#include "windows/PlaylistItem.h"
#include "windows/PlaylistMessages.h"
#include "windows/PlaylistView.h"
#include "windows/PlaylistWindow.h"

#include <Clock.h>
#include <Display.h>
#include <KeyStroke.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using BPrivate::Display;


namespace {

// Each test gets a fresh window of three songs, none playing. The test stands in for the player:
// it posts lists to the window and reads back what the window asked for from fRequests.
class PlaylistWindowTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		Display::Default().SetScreenSize(640, 480);
		BPrivate::Clock::Default().SetMode(BPrivate::Clock::kVirtual);
		fWindow = new PlaylistWindow(BRect(40, 40, 339, 239), &fRequests);
		fWindow->Show();
		// An empty name with length -1 stands for a song not opened yet, so the first and third
		// rows fall back to their paths. The last -1 means no song is playing.
		Send({"/music/a.flac", "/music/b.song.mp3", "/music/c"},
			{"", "Band - Bee", ""}, {-1, 185000000, -1}, -1);
	}

	void TearDown() override
	{
		// Quit() needs the window locked. The window was given a pointer to fRequests, so it has
		// to go before the fixture's members do.
		if (fWindow->Lock())
			fWindow->Quit();
		Display::Default().WaitIdle();
	}

	// The three vectors run in parallel: entry i of each describes song i, so names and lengths
	// need at least as many entries as paths.
	void Send(const std::vector<std::string>& paths,
		const std::vector<std::string>& names,
		const std::vector<bigtime_t>& lengths, int32 playing)
	{
		BMessage list(kMsgPlaylist);
		for (size_t i = 0; i < paths.size(); i++) {
			list.AddString("path", paths[i].c_str());
			list.AddString("name", names[i].c_str());
			list.AddInt64("length", lengths[i]);
		}
		list.AddInt32("playing", playing);
		fWindow->PostMessage(&list);
		// The window handles the message in its own time; without this wait the test could read
		// the rows of the list before.
		Display::Default().WaitIdle();
	}

	// Each row as "name length", with "> " before the one playing.
	std::vector<std::string> Rows()
	{
		std::vector<std::string> rows;
		// EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and so fit
		// only void functions.
		EXPECT_TRUE(fWindow->Lock());
		PlaylistView* list = fWindow->List();
		for (int32 i = 0; i < list->CountItems(); i++) {
			PlaylistItem* item = static_cast<PlaylistItem*>(list->ItemAt(i));
			rows.push_back(std::string(item->IsPlaying() ? "> " : "")
				+ item->Text() + " " + std::to_string(item->Length()));
		}
		fWindow->Unlock();
		return rows;
	}

	BPoint RowPoint(int32 index)
	{
		EXPECT_TRUE(fWindow->Lock());
		PlaylistView* list = fWindow->List();
		// An index past the end gives a point below the rows: with three songs, index 3 takes the
		// last row's frame moved down by 40. The list must not be empty, or there is no last row
		// to start from.
		BRect frame = index < list->CountItems()
			? list->ItemFrame(index)
			: list->ItemFrame(list->CountItems() - 1).OffsetByCopy(0, 40);
		// Two pixels above the row's middle, so a drop on row 1 counts as before it and not after
		// it.
		BPoint point = list->ConvertToScreen(
			BPoint(40, (frame.top + frame.bottom) / 2 - 2));
		fWindow->Unlock();
		return point;
	}

	void Type(const char* name)
	{
		BPrivate::KeyStroke stroke;
		ASSERT_TRUE(BPrivate::KeyStroke::Parse(name, &stroke));
		Display::Default().TypeKey(stroke);
		Display::Default().WaitIdle();
	}

	PlayerRequests fRequests;
	PlaylistWindow* fWindow;
};

}	// namespace


TEST_F(PlaylistWindowTest, ShowsTheSongsAndMarksTheOnePlaying)
{
	// Not yet opened: the file's name without its extension.
	EXPECT_EQ(Rows(),
		std::vector<std::string>({"a -1", "Band - Bee 185000000", "c -1"}));

	BMessage playing(kMsgPlaying);
	playing.AddInt32("song", 2);
	fWindow->PostMessage(&playing);
	Display::Default().WaitIdle();
	EXPECT_EQ(Rows()[2], "> c -1");

	// Once opened, a song has its name and length; the rest stays.
	Send({"/music/a.flac", "/music/b.song.mp3", "/music/c"},
		{"Alpha", "Band - Bee", ""}, {61000000, 185000000, -1}, 0);
	EXPECT_EQ(Rows(),
		std::vector<std::string>(
			{"> Alpha 61000000", "Band - Bee 185000000", "c -1"}));
	Send({"/music/c"}, {""}, {-1}, -1);
	EXPECT_EQ(Rows(), std::vector<std::string>({"c -1"}));
}


TEST_F(PlaylistWindowTest, ClicksAndKeysAskThePlayer)
{
	Display& display = Display::Default();
	// Two clicks at one point make a double click, which has to yield a single play request for
	// song 1. DOWN then moves from row 1 to row 2, the row that DELETE removes.
	display.Click(RowPoint(1));
	display.Click(RowPoint(1));
	display.WaitIdle();
	Type("DOWN");
	Type("DELETE");
	// Taken out at once; the next row takes the selection.
	EXPECT_EQ(Rows(),
		std::vector<std::string>({"a -1", "Band - Bee 185000000"}));

	std::vector<PlaybackCommand> commands = fRequests.TakeCommands();
	ASSERT_EQ(commands.size(), 2u);
	EXPECT_EQ(commands[0].kind, PlaybackCommand::kPlaySong);
	EXPECT_EQ(commands[0].song, 1);
	EXPECT_EQ(commands[1].kind, PlaybackCommand::kRemoveSong);
	EXPECT_EQ(commands[1].song, 2);
}


TEST_F(PlaylistWindowTest, FilesDroppedGoInWhereTheyWereLetGo)
{
	HostFolder folder;
	std::string dropped = folder.File("new.wav");
	WriteFile(dropped, "");
	struct Case {
		int32 row;		// where the drop lands: past the last for below
		int32 expected;
	} cases[] = {{0, 0}, {1, 1}, {3, 3}};
	for (const Case& test : cases) {
		ASSERT_EQ(Display::Default().DropFiles(RowPoint(test.row), {dropped}),
			B_OK);
		Display::Default().WaitIdle();
		// Taking the commands must also clear them, as each round expects exactly one.
		std::vector<PlaybackCommand> commands = fRequests.TakeCommands();
		ASSERT_EQ(commands.size(), 1u) << test.row;
		EXPECT_EQ(commands[0].kind, PlaybackCommand::kInsert);
		EXPECT_EQ(commands[0].song, test.expected) << test.row;
		EXPECT_EQ(commands[0].paths, std::vector<std::string>({dropped}));
	}
}
