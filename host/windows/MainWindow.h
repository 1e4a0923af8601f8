#ifndef MAIN_WINDOW_H
#define MAIN_WINDOW_H

#include <Window.h>

class BMenu;
class PlayerRequests;
class SongView;

enum {
	kMsgQuitPlayer = 'OQut',
	kMsgOpenSettings = 'OSet',	// "instance" (int32)
	// "name" (string), "elapsed", "total" (int64, us), "status" (string),
	// "song", "songs" (int32, song -1 for none), "volume" (double, 0-1)
	kMsgSongInfo = 'OSng',
	kMsgPlayPause = 'OPly',
	kMsgStop = 'OStp',
	kMsgNext = 'ONxt',
	kMsgPrevious = 'OPrv',
	kMsgSeekForward = 'OSkF',
	kMsgSeekBack = 'OSkB',
	kMsgVolumeUp = 'OVUp',
	kMsgVolumeDown = 'OVDn'
};

// The player's window: a key menu bar with "File", "Playback" and
// "Plugins", and the song, its place in the playlist, its time and the
// volume below it. Files dropped on it join the playlist.
class MainWindow : public BWindow {
public:
							MainWindow(BRect frame, PlayerRequests* requests);

	virtual	void			MessageReceived(BMessage* message);
	virtual	bool			QuitRequested();

	// Under the window's lock: one "<name> Settings…" item, and away with
	// it again.
			void			AddSettingsItem(const char* name, int32 instance);
			void			RemoveSettingsItem(int32 instance);
			SongView*		Song() const { return fSong; }

private:
			PlayerRequests*	fRequests;
			BMenu*			fPluginsMenu;
			SongView*		fSong;
};

#endif
