#ifndef STATE_PUBLISHER_H
#define STATE_PUBLISHER_H

#include "shared/PlaybackState.h"

#include <Messenger.h>

#include <string>
#include <vector>

class MainWindow;
class PlaybackObserver;

// Tells the main window's song view and the observer (the session bus)
// what the player does. Neither may block the player's thread.
class StatePublisher {
public:
	// listening: the state is of the desktop's sound, not a song of ours.
							StatePublisher(MainWindow* window,
								bool listening);

			void			SetObserver(PlaybackObserver* observer)
								{ fObserver = observer; }

			void			Publish(const PlaybackState& state);
	// The song jumped to position (microseconds) rather than played there.
			void			Seeked(bigtime_t position);

	// One song as the playlist window shows it: name empty and length -1
	// until it has been opened.
	struct ListedSong {
		const std::string* path;
		const std::string* name;
		bigtime_t		length;
	};
	// The playlist window's songs, after they changed.
			void			PublishPlaylist(const std::vector<ListedSong>& songs,
								int32 playing);

private:
			BMessenger		fSongMessenger;
			BMessenger		fPlaylistMessenger;
	// The song the playlist window marks, -2 before it was told.
			int32			fMarked;
			BMessenger		fWindowMessenger;
			PlaybackObserver* fObserver;
			bool			fListening;
	// What the window's marks were last told, -1 before the first.
			int32			fMarkedRepeat;
			int32			fMarkedShuffle;
};

#endif
