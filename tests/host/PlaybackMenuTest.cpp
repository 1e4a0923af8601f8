/*
 * Works the Playback menu of a real MainWindow and watches both directions of its talk with the
 * player: the commands that a choice leaves in PlayerRequests, and the marks that a kMsgPlayOrder
 * message sets. No player runs here, so the test sends that message in its place.
 */
#include "shared/PlayerRequests.h"
#include "windows/MainWindow.h"

#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>


// The marks are the player's word, so that what the bus changes shows too:
// a choice only asks, and the marks follow what the player then says.
TEST(PlaybackMenu, RepeatAndShuffleAskThePlayerAndMarkWhatItSays)
{
	PlayerRequests requests;
	MainWindow* window = new MainWindow(BRect(20, 20, 379, 99), &requests);
	// MessageReceived is called from this thread, not from the window's own loop, so the lock has
	// to be held throughout; Quit needs it as well.
	ASSERT_TRUE(window->Lock());
	BMenuItem* title = window->KeyMenuBar()->FindItem("Playback");
	ASSERT_NE(title, nullptr);
	BMenu* playback = title->Submenu();
	ASSERT_NE(playback, nullptr);
	auto marked = [&] {
		std::vector<std::string> labels;
		for (int32 i = 0; i < playback->CountItems(); i++) {
			if (playback->ItemAt(i)->IsMarked())
				labels.push_back(playback->ItemAt(i)->Label());
		}
		return labels;
	};
	auto choose = [&](const char* label) {
		BMenuItem* item = playback->FindItem(label);
		ASSERT_NE(item, nullptr) << label;
		window->MessageReceived(item->Message());
	};
	EXPECT_EQ(marked(), std::vector<std::string>({"Repeat Off"}));

	choose("Repeat Song");
	choose("Shuffle");
	std::vector<PlaybackCommand> asked = requests.TakeCommands();
	ASSERT_EQ(asked.size(), 2u);
	EXPECT_EQ(asked[0].kind, PlaybackCommand::kSetRepeat);
	EXPECT_EQ(asked[0].repeat, PlaybackState::kRepeatSong);
	EXPECT_EQ(asked[1].kind, PlaybackCommand::kSetShuffle);
	EXPECT_TRUE(asked[1].shuffle);
	EXPECT_EQ(marked(), std::vector<std::string>({"Repeat Off"}));

	BMessage order(kMsgPlayOrder);
	order.AddInt32("repeat", PlaybackState::kRepeatSong);
	order.AddBool("shuffle", true);
	window->MessageReceived(&order);
	EXPECT_EQ(marked(), std::vector<std::string>({"Repeat Song", "Shuffle"}));
	// Marked, Shuffle turns it off.
	choose("Shuffle");
	// One command, not three: taking the first two removed them from the queue.
	asked = requests.TakeCommands();
	ASSERT_EQ(asked.size(), 1u);
	EXPECT_FALSE(asked[0].shuffle);
	// Quit deletes the window, which is why it was made with new and is not deleted here.
	window->Quit();
}
