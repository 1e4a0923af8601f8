/*
 * Builds the player's main window and turns what the user does there into requests to the player.
 * Menu items, the song view and dropped files all arrive as messages: MessageReceived handles
 * those about windows and choosers itself, and passes the rest to _CommandFor, which fills a
 * PlaybackCommand for fRequests. The repeat and shuffle marks change only when the player reports
 * its state with kMsgPlayOrder. Quitting is also just a request; the window goes when the player
 * calls Quit.
 */
#include "windows/MainWindow.h"

#include "shared/PlayerRequests.h"
#include "windows/PlaylistMessages.h"
#include "windows/PlaylistWindow.h"
#include "windows/SongView.h"

#include <AppDefs.h>
#include <Entry.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Path.h>
#include <SeparatorItem.h>

// What one press of a seek or volume key moves.
static const bigtime_t kSeekStep = 5000000;
// On the scale where 1.0 is the 100 of kMsgSetVolume, so one press moves five points.
static const double kVolumeStep = 0.05;


MainWindow::MainWindow(BRect frame, PlayerRequests* requests)
	:
	BWindow(frame, "Orphix", B_TITLED_WINDOW,
		B_NOT_V_RESIZABLE | B_NOT_ZOOMABLE),
	fRequests(requests),
	fChooser(this)
{
	// Wider for long titles; never narrower than the menu bar needs.
	SetSizeLimits(frame.Width(), 32768, frame.Height(), frame.Height());
	BRect bounds = Bounds();
	BMenuBar* bar = new BMenuBar(BRect(0, 0, bounds.right, 19), "menu bar");
	BMenu* file = new BMenu("File");
	file->AddItem(
		new BMenuItem("Open\xE2\x80\xA6", new BMessage(kMsgOpenFiles), 'O'));
	file->AddItem(
		new BMenuItem("Add Folder\xE2\x80\xA6", new BMessage(kMsgAddFolder)));
	file->AddItem(
		new BMenuItem("Playlist", new BMessage(kMsgTogglePlaylist), 'L'));
	file->AddItem(new BSeparatorItem());
	file->AddItem(new BMenuItem("Quit", new BMessage(kMsgQuitPlayer), 'Q'));
	bar->AddItem(file);
	fPluginsMenu = new BMenu("Plugins");
	bar->AddItem(fPluginsMenu);

	// After "Plugins", which scripts and users already find in its place.
	// The plain keys (Space, N, P, arrows, + and -) work too, in the song
	// view; the menu has the ones with the command key.
	BMenu* playback = fPlaybackMenu = new BMenu("Playback");
	playback->AddItem(
		new BMenuItem("Play/Pause", new BMessage(kMsgPlayPause), B_SPACE));
	playback->AddItem(new BMenuItem("Stop", new BMessage(kMsgStop), '.'));
	playback->AddItem(new BSeparatorItem());
	playback->AddItem(
		new BMenuItem("Next", new BMessage(kMsgNext), B_RIGHT_ARROW));
	playback->AddItem(
		new BMenuItem("Previous", new BMessage(kMsgPrevious), B_LEFT_ARROW));
	playback->AddItem(new BSeparatorItem());
	playback->AddItem(new BMenuItem("Seek Forward 5 s",
		new BMessage(kMsgSeekForward), B_RIGHT_ARROW, B_SHIFT_KEY));
	playback->AddItem(new BMenuItem("Seek Back 5 s", new BMessage(kMsgSeekBack),
		B_LEFT_ARROW, B_SHIFT_KEY));
	playback->AddItem(new BSeparatorItem());
	playback->AddItem(
		new BMenuItem("Volume Up", new BMessage(kMsgVolumeUp), B_UP_ARROW));
	playback->AddItem(new BMenuItem("Volume Down", new BMessage(kMsgVolumeDown),
		B_DOWN_ARROW));
	playback->AddItem(new BSeparatorItem());
	// Marked as the player says, so that the bus's changes show too.
	const char* repeatLabels[] = {"Repeat Off", "Repeat List", "Repeat Song"};
	// The index is also the PlaybackState::Repeat value: the message carries it, _CommandFor casts
	// it back and _MarkPlayOrder compares with it. Labels, items and enum must keep the same
	// order.
	for (int32 repeat = 0; repeat < 3; repeat++) {
		BMessage* message = new BMessage(kMsgRepeat);
		message->AddInt32("repeat", repeat);
		fRepeatItems[repeat] = new BMenuItem(repeatLabels[repeat], message);
		playback->AddItem(fRepeatItems[repeat]);
	}
	fRepeatItems[PlaybackState::kRepeatOff]->SetMarked(true);
	fShuffleItem = new BMenuItem("Shuffle", new BMessage(kMsgShuffle));
	playback->AddItem(fShuffleItem);
	bar->AddItem(playback);

	AddChild(bar);
	SetKeyMenuBar(bar);

	BRect songFrame = bounds;
	// Read from the bar once it is attached, not from the height given above, since a menu bar may
	// resize itself to its font.
	songFrame.top = bar->Frame().bottom + 1;
	fSong = new SongView(songFrame);
	AddChild(fSong);
	fSong->MakeFocus(true);

	// Below this window; it runs hidden until asked for.
	fPlaylist = new PlaylistWindow(BRect(frame.left, frame.bottom + 40,
									   frame.right, frame.bottom + 340),
		requests);
	// A new window already counts as hidden once. Hide makes that two, and Show takes one back and
	// starts the window's thread, so it runs without appearing; the next Show brings it up.
	fPlaylist->Hide();
	fPlaylist->Show();
}


void
MainWindow::Quit()
{
	// BWindow::Quit wants the window locked and destroys it, so there is no Unlock to follow. The
	// same holds for this window at the end: nothing may touch its members after BWindow::Quit.
	if (fPlaylist != NULL && fPlaylist->Lock())
		fPlaylist->Quit();
	fPlaylist = NULL;
	BWindow::Quit();
}


// The instance number travels in the item's message. It comes back through kMsgOpenSettings to say
// whose settings to open, and RemoveSettingsItem finds the item by it.
void
MainWindow::AddSettingsItem(const char* name, int32 instance)
{
	BMessage* message = new BMessage(kMsgOpenSettings);
	message->AddInt32("instance", instance);
	BString label(name);
	label += " Settings\xE2\x80\xA6";
	fPluginsMenu->AddItem(new BMenuItem(label.String(), message));
}


void
MainWindow::RemoveSettingsItem(int32 instance)
{
	// Backwards, because removing an item moves the later ones down: going forwards, removing item
	// 1 would bring item 2 into its place and the loop would step over it. RemoveItem hands the
	// item back to the caller, hence the delete.
	for (int32 i = fPluginsMenu->CountItems() - 1; i >= 0; i--) {
		BMessage* message = fPluginsMenu->ItemAt(i)->Message();
		int32 owner;
		if (message != NULL && message->FindInt32("instance", &owner) == B_OK
			&& owner == instance)
			delete fPluginsMenu->RemoveItem(i);
	}
}


// Only the menu is switched; _CommandFor does not look at it, so a playback message from elsewhere
// still becomes a command.
void
MainWindow::SetPlaybackEnabled(bool enabled)
{
	fPlaybackMenu->SetEnabled(enabled);
}


void
MainWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgQuitPlayer:
			fRequests->RequestStop();
			return;
		case kMsgTogglePlaylist:
			// The playlist is a window with its own thread, so its state is read and changed only
			// under its lock.
			if (fPlaylist->Lock()) {
				if (fPlaylist->IsHidden())
					fPlaylist->Show();
				else
					fPlaylist->Hide();
				fPlaylist->Unlock();
			}
			return;
		case kMsgOpenSettings:
		{
			int32 instance;
			if (message->FindInt32("instance", &instance) == B_OK)
				fRequests->RequestSettings(instance);
			return;
		}
		case kMsgOpenFiles:
		case kMsgAddFolder:
			// The answer comes later as one of the MusicChooser messages, which _CommandFor takes.
			fChooser.Ask(message->what == kMsgAddFolder ? FileChooser::kFolder
														: FileChooser::kFiles);
			return;
		// Only shows the position while the user is still choosing it; kMsgSeekTo is what moves
		// the song. The value is in milliseconds and is widened before the multiplication: 40
		// minutes is 2400000, and times 1000 that no longer fits an int32.
		case kMsgSeeking:
		{
			int32 value;
			if (message->FindInt32("be:value", &value) == B_OK)
				fSong->ShowSeeking((bigtime_t)value * 1000);
			return;
		}
		case kMsgPlayOrder:
			_MarkPlayOrder(message);
			return;
	}

	PlaybackCommand command;
	// B_OK sends the command, B_BAD_TYPE leaves the message to BWindow, and B_BAD_VALUE drops it.
	status_t status = _CommandFor(message, &command);
	if (status == B_OK)
		fRequests->Request(command);
	else if (status == B_BAD_TYPE)
		BWindow::MessageReceived(message);
}


// B_BAD_VALUE: one of the player's messages, but with nothing usable in it,
// so that it goes nowhere rather than to the window's default handling.
status_t
MainWindow::_CommandFor(BMessage* message, PlaybackCommand* command)
{
	switch (message->what) {
		case MusicChooser::kMsgFilesChosen:
		case MusicChooser::kMsgFolderChosen:
		case MusicChooser::kMsgNoDesktopChooser:
			return fChooser.Take(message, command) ? B_OK : B_BAD_VALUE;
		case B_SIMPLE_DATA:
		{
			command->kind = PlaybackCommand::kAppend;
			entry_ref ref;
			// A ref that gives no path is left out and the others are still added; with none left
			// the message is dropped.
			for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
				BPath path(&ref);
				if (path.InitCheck() == B_OK)
					command->paths.push_back(path.Path());
			}
			return command->paths.empty() ? B_BAD_VALUE : B_OK;
		}
		case kMsgPlayPause:
			command->kind = PlaybackCommand::kPlayPause;
			return B_OK;
		case kMsgStop:
			command->kind = PlaybackCommand::kStop;
			return B_OK;
		case kMsgNext:
			command->kind = PlaybackCommand::kNext;
			return B_OK;
		case kMsgPrevious:
			command->kind = PlaybackCommand::kPrevious;
			return B_OK;
		case kMsgSeekForward:
		case kMsgSeekBack:
			command->kind = PlaybackCommand::kSeek;
			command->offset = message->what == kMsgSeekForward ? kSeekStep
															   : -kSeekStep;
			return B_OK;
		case kMsgSeekTo:
		{
			int32 value;
			if (message->FindInt32("be:value", &value) != B_OK
				|| fSong->CurrentSong() < 0)
				return B_BAD_VALUE;
			command->kind = PlaybackCommand::kSetPosition;
			// The command names the song the position was chosen for, so the player can tell it
			// from another one.
			command->song = fSong->CurrentSong();
			command->offset = (bigtime_t)value * 1000;
			return B_OK;
		}
		case kMsgSetVolume:
		{
			int32 value;
			if (message->FindInt32("be:value", &value) != B_OK)
				return B_BAD_VALUE;
			command->kind = PlaybackCommand::kSetVolume;
			// Percent to a fraction: 75 becomes 0.75.
			command->volume = value / 100.0;
			return B_OK;
		}
		case kMsgRepeat:
		{
			int32 repeat;
			// Checked before the cast below, so that no number outside the enum reaches the
			// player.
			if (message->FindInt32("repeat", &repeat) != B_OK || repeat < 0
				|| repeat > PlaybackState::kRepeatSong) {
				return B_BAD_VALUE;
			}
			command->kind = PlaybackCommand::kSetRepeat;
			command->repeat = (PlaybackState::Repeat)repeat;
			return B_OK;
		}
		case kMsgShuffle:
			command->kind = PlaybackCommand::kSetShuffle;
			// Asks for the opposite of the last state the player reported; the mark itself waits
			// for _MarkPlayOrder.
			command->shuffle = !fShuffleItem->IsMarked();
			return B_OK;
		case kMsgVolumeUp:
		case kMsgVolumeDown:
			command->kind = PlaybackCommand::kChangeVolume;
			// Here volume is a signed difference, not a level as with kSetVolume.
			command->volume = message->what == kMsgVolumeUp ? kVolumeStep
															: -kVolumeStep;
			return B_OK;
	}
	return B_BAD_TYPE;
}


void
MainWindow::_MarkPlayOrder(BMessage* message)
{
	int32 repeat;
	// Either field may be absent, and its marks then stay as they are.
	if (message->FindInt32("repeat", &repeat) == B_OK) {
		for (int32 i = 0; i < 3; i++)
			fRepeatItems[i]->SetMarked(i == repeat);
	}
	bool shuffle;
	if (message->FindBool("shuffle", &shuffle) == B_OK)
		fShuffleItem->SetMarked(shuffle);
}


bool
MainWindow::QuitRequested()
{
	// The player ends the add-ons first, then closes this window itself.
	fRequests->RequestStop();
	// False keeps BWindow from closing the window at once.
	return false;
}
