/*
 * Turns the player's state into messages for the windows and calls on the observer. Publish sends
 * the song info each time, but the playing song and the play order only when they differ from what
 * was last told. PublishPlaylist carries the playing song as well, so it updates the same mark and
 * spares the next Publish a repeat.
 */
#include "player/StatePublisher.h"

#include "shared/PlaybackObserver.h"
#include "windows/MainWindow.h"
#include "windows/PlaylistMessages.h"
#include "windows/PlaylistWindow.h"
#include "windows/SongView.h"

#include <Message.h>


StatePublisher::StatePublisher(MainWindow* window, bool listening)
	:
	fMarked(-2),
	fObserver(NULL),
	fListening(listening),
	fMarkedRepeat(-1),
	fMarkedShuffle(-1)
{
	// Without a window the messengers stay invalid, and only the observer learns of changes.
	if (window != NULL) {
		fSongMessenger = BMessenger(window->Song());
		fWindowMessenger = BMessenger(window);
		if (window->Playlist() != NULL)
			fPlaylistMessenger = BMessenger(window->Playlist());
	}
}


void
StatePublisher::PublishPlaylist(const std::vector<ListedSong>& songs,
	int32 playing)
{
	if (!fPlaylistMessenger.IsValid())
		return;
	BMessage message(kMsgPlaylist);
	for (const ListedSong& song : songs) {
		// AddString copies the text, so the pointers in a ListedSong need to hold only during this
		// call.
		message.AddString("path", song.path->c_str());
		message.AddString("name", song.name->c_str());
		message.AddInt64("length", song.length);
	}
	message.AddInt32("playing", playing);
	fPlaylistMessenger.SendMessage(&message);
	fMarked = playing;
}


void
StatePublisher::Publish(const PlaybackState& state)
{
	BMessage message(kMsgSongInfo);
	message.AddString("name", state.name.c_str());
	message.AddString("artist", state.artist.c_str());
	message.AddString("title", state.title.c_str());
	message.AddString("notice", state.notice.c_str());
	// The field is left out, not sent as false, when a playlist is played.
	if (fListening)
		message.AddBool("listening", true);
	message.AddInt64("elapsed", state.position);
	message.AddInt64("total", state.length);
	message.AddString("status", PlaybackState::StatusName(state.status));
	message.AddInt32("song", state.song);
	message.AddInt32("songs", state.songs);
	message.AddDouble("volume", state.volume);
	fSongMessenger.SendMessage(&message);
	if (state.song != fMarked && fPlaylistMessenger.IsValid()) {
		BMessage playing(kMsgPlaying);
		playing.AddInt32("song", state.song);
		fPlaylistMessenger.SendMessage(&playing);
		fMarked = state.song;
	}
	if (state.repeat != fMarkedRepeat
		|| (int32)state.shuffle != fMarkedShuffle) {
		BMessage marks(kMsgPlayOrder);
		marks.AddInt32("repeat", state.repeat);
		marks.AddBool("shuffle", state.shuffle);
		// Remembered only once the message was sent: after a failure the values still differ, so
		// the next Publish tries again.
		if (fWindowMessenger.SendMessage(&marks) == B_OK) {
			fMarkedRepeat = state.repeat;
			fMarkedShuffle = state.shuffle;
		}
	}
	// The observer is called directly on the caller's thread, not through a message.
	if (fObserver != NULL)
		fObserver->StateChanged(state);
}


void
StatePublisher::Seeked(bigtime_t position)
{
	if (fObserver != NULL)
		fObserver->Seeked(position);
}
