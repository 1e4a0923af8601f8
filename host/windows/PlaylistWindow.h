#ifndef PLAYLIST_WINDOW_H
#define PLAYLIST_WINDOW_H

#include <Window.h>

class PlayerRequests;
class PlaylistView;

// The songs to play, the one playing marked, in a list the user plays,
// edits and reorders; files dropped on it go in where they are let go.
// Closing it only hides it.
class PlaylistWindow : public BWindow {
public:
							PlaylistWindow(BRect frame,
								PlayerRequests* requests);

	virtual	void			MessageReceived(BMessage* message);
	virtual	bool			QuitRequested();

			PlaylistView*	List() const { return fList; }

private:
			void			_SetSongs(const BMessage* message);
			void			_SetPlaying(int32 index);

			PlayerRequests*	fRequests;
			PlaylistView*	fList;
			int32			fPlaying;
};

#endif
