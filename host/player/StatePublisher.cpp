#include "player/StatePublisher.h"

#include "shared/PlaybackObserver.h"
#include "windows/MainWindow.h"
#include "windows/SongView.h"

#include <Message.h>


StatePublisher::StatePublisher(MainWindow* window, bool listening)
	:
	fObserver(NULL),
	fListening(listening),
	fMarkedRepeat(-1),
	fMarkedShuffle(-1)
{
	if (window != NULL) {
		fSongMessenger = BMessenger(window->Song());
		fWindowMessenger = BMessenger(window);
	}
}


void
StatePublisher::Publish(const PlaybackState& state)
{
	BMessage message(kMsgSongInfo);
	message.AddString("name", state.name.c_str());
	if (fListening)
		message.AddBool("listening", true);
	message.AddInt64("elapsed", state.position);
	message.AddInt64("total", state.length);
	message.AddString("status", PlaybackState::StatusName(state.status));
	message.AddInt32("song", state.song);
	message.AddInt32("songs", state.songs);
	message.AddDouble("volume", state.volume);
	fSongMessenger.SendMessage(&message);
	if (state.repeat != fMarkedRepeat
		|| (int32)state.shuffle != fMarkedShuffle) {
		BMessage marks(kMsgPlayOrder);
		marks.AddInt32("repeat", state.repeat);
		marks.AddBool("shuffle", state.shuffle);
		if (fWindowMessenger.SendMessage(&marks) == B_OK) {
			fMarkedRepeat = state.repeat;
			fMarkedShuffle = state.shuffle;
		}
	}
	if (fObserver != NULL)
		fObserver->StateChanged(state);
}


void
StatePublisher::Seeked(bigtime_t position)
{
	if (fObserver != NULL)
		fObserver->Seeked(position);
}
