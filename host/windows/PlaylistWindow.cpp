/*
 * Keeps the rows in step with the player and passes the user's edits on to it. kMsgPlaylist and
 * kMsgPlaying change the rows and end there. Play, remove and move messages and dropped files
 * become a PlaybackCommand instead, which leaves through fRequests at the end of MessageReceived.
 * A removal or a move already shows in the list by then, and the next kMsgPlaylist brings the rows
 * to what the player holds.
 */
#include "windows/PlaylistWindow.h"

#include "shared/PlayerRequests.h"
#include "windows/PlaylistItem.h"
#include "windows/PlaylistMessages.h"
#include "windows/PlaylistView.h"

#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>
#include <Path.h>
#include <ScrollBar.h>
#include <ScrollView.h>

#include <string>


PlaylistWindow::PlaylistWindow(BRect frame, PlayerRequests* requests)
	:
	BWindow(frame, "Playlist", B_TITLED_WINDOW, B_NOT_ZOOMABLE),
	fRequests(requests),
	fPlaying(-1)
{
	SetSizeLimits(160, 32768, 80, 32768);
	BRect bounds = Bounds();
	// BScrollView puts its bar and border around the list, so room for both is taken off the
	// list's own frame.
	BRect listFrame(0, 0, bounds.right - B_V_SCROLL_BAR_WIDTH, bounds.bottom);
	fList = new PlaylistView(listFrame.InsetByCopy(2, 2));
	BScrollView* scroll = new BScrollView("playlist scroll", fList,
		B_FOLLOW_ALL, 0, false, true, B_FANCY_BORDER);
	AddChild(scroll);
	fList->MakeFocus(true);
}


bool
PlaylistWindow::QuitRequested()
{
	// Returning false keeps the window alive, so that lists sent while it is hidden still update
	// its rows.
	Hide();
	return false;
}


void
PlaylistWindow::MessageReceived(BMessage* message)
{
	PlaybackCommand command;
	switch (message->what) {
		case kMsgPlaylist:
			_SetSongs(message);
			return;
		case kMsgPlaying:
		{
			int32 index;
			if (message->FindInt32("song", &index) == B_OK)
				_SetPlaying(index);
			return;
		}
		case kMsgPlaySong:
		case kMsgRemoveSong:
			command.kind = message->what == kMsgPlaySong
				? PlaybackCommand::kPlaySong
				: PlaybackCommand::kRemoveSong;
			// A message without its row number asks for nothing; returning here skips the request
			// below.
			if (message->FindInt32("index", &command.song) != B_OK)
				return;
			break;
		case kMsgMoveSong:
			command.kind = PlaybackCommand::kMoveSong;
			if (message->FindInt32("from", &command.song) != B_OK
				|| message->FindInt32("to", &command.to) != B_OK)
				return;
			break;
		case B_SIMPLE_DATA:
		{
			// In before the row where they were let go.
			BPoint where;
			command.kind = PlaybackCommand::kInsert;
			// The end of the list, unless the message tells where the files were dropped. The
			// index is a gap, so it may equal the number of rows.
			command.song = fList->CountItems();
			if (message->FindPoint("_drop_point_", &where) == B_OK)
				command.song = fList->InsertionIndex(
					fList->ConvertFromScreen(where));
			entry_ref ref;
			for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
				BPath path(&ref);
				if (path.InitCheck() == B_OK)
					command.paths.push_back(path.Path());
			}
			if (command.paths.empty())
				return;
			break;
		}
		default:
			BWindow::MessageReceived(message);
			return;
	}
	fRequests->Request(command);
}


void
PlaylistWindow::_SetSongs(const BMessage* message)
{
	// Selection and scroll position are kept by index, since removing and replacing rows below can
	// disturb both.
	int32 selected = fList->CurrentSelection();
	BPoint scroll = fList->ScrollPosition();
	int32 count = 0;
	const char* path;
	while (message->FindString("path", count, &path) == B_OK)
		count++;

	// The rows that stay are told only what changed: a song that opened
	// has its name and length now.
	while (fList->CountItems() > count)
		delete fList->RemoveItem(fList->CountItems() - 1);
	for (int32 i = 0; i < count; i++) {
		message->FindString("path", i, &path);
		const char* name = "";
		message->FindString("name", i, &name);
		int64 length = -1;
		message->FindInt64("length", i, &length);
		PlaylistItem* item = static_cast<PlaylistItem*>(fList->ItemAt(i));
		// Rows are matched by place and path. If A, B, C becomes B, C, the last row goes first,
		// then A is replaced by B and B by C.
		if (item != NULL && item->Path() == path) {
			std::string shown = name[0] != '\0'
				? name
				: PlaylistItem::NameForPath(path);
			// Compared first, so that a list which repeats what is shown causes no redrawing.
			if (item->Text() == NULL || shown != item->Text()
				|| length != item->Length()) {
				item->SetText(shown.c_str());
				item->SetLength(length);
				fList->InvalidateItem(i);
			}
			continue;
		}
		PlaylistItem* fresh = new PlaylistItem(path, name, length);
		try {
			if (item != NULL) {
				// The list lets go of the old row without deleting it, hence the delete after it.
				fList->ReplaceItem(i, fresh);
				delete item;
			} else
				fList->AddItem(fresh);
		} catch (...) {
			// Out of memory: the list keeps what it took.
			if (!fList->HasItem(fresh))
				delete fresh;
			throw;
		}
	}
	int32 playing = -1;
	message->FindInt32("playing", &playing);
	fPlaying = -1;
	// Fresh rows start unmarked, so the mark is set once all rows are in place.
	_SetPlaying(playing);
	// An index past the end of a shorter list is dropped.
	if (selected >= 0 && selected < fList->CountItems()
		&& !fList->IsItemSelected(selected))
		fList->Select(selected);
	fList->ScrollTo(scroll);
}


void
PlaylistWindow::_SetPlaying(int32 index)
{
	for (int32 i = 0; i < fList->CountItems(); i++) {
		PlaylistItem* item = static_cast<PlaylistItem*>(fList->ItemAt(i));
		// Only rows whose mark changes are redrawn. An index of -1 matches no row and so clears
		// the mark.
		if (item->IsPlaying() != (i == index)) {
			item->SetPlaying(i == index);
			fList->InvalidateItem(i);
		}
	}
	fPlaying = index;
}
