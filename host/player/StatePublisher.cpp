#include "player/StatePublisher.h"

#include "shared/PlaybackObserver.h"
#include "windows/MainWindow.h"
#include "windows/SongView.h"

#include <Message.h>


StatePublisher::StatePublisher(MainWindow* window, bool listening)
	:
	fObserver(NULL),
	fListening(listening)
{
	if (window != NULL)
		fSongMessenger = BMessenger(window->Song());
}


void
StatePublisher::Publish(const PlaybackState& state)
{
	BMessage message(kMsgSongInfo);
	message.AddString("name", state.name.c_str());
	message.AddString("artist", state.artist.c_str());
	message.AddString("title", state.title.c_str());
	message.AddString("notice", state.notice.c_str());
	if (fListening)
		message.AddBool("listening", true);
	message.AddInt64("elapsed", state.position);
	message.AddInt64("total", state.length);
	message.AddString("status", PlaybackState::StatusName(state.status));
	message.AddInt32("song", state.song);
	message.AddInt32("songs", state.songs);
	message.AddDouble("volume", state.volume);
	fSongMessenger.SendMessage(&message);
	if (fObserver != NULL)
		fObserver->StateChanged(state);
}


void
StatePublisher::Seeked(bigtime_t position)
{
	if (fObserver != NULL)
		fObserver->Seeked(position);
}
