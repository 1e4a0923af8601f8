#ifndef MAIN_WINDOW_H
#define MAIN_WINDOW_H

#include "windows/MusicChooser.h"

#include <Window.h>

class BMenu;
class FileChooser;
class BMenuItem;
class PlayerRequests;
class PlaylistWindow;
class SongView;

enum {
	kMsgQuitPlayer = 'OQut',
	kMsgOpenFiles = 'OOpn',
	kMsgAddFolder = 'OAdF',
	kMsgOpenSettings = 'OSet',	// "instance" (int32)
	// "name" (string), "elapsed", "total" (int64, us), "status" (string),
	// "song", "songs" (int32, song -1 for none), "volume" (double, 0-1),
	// "listening" (bool, when the desktop's sound is what plays)
	kMsgSongInfo = 'OSng',
	kMsgPlayPause = 'OPly',
	kMsgStop = 'OStp',
	kMsgNext = 'ONxt',
	kMsgPrevious = 'OPrv',
	kMsgSeekForward = 'OSkF',
	kMsgSeekBack = 'OSkB',
	kMsgVolumeUp = 'OVUp',
	kMsgVolumeDown = 'OVDn',
	// From the seek bar, let go ("be:value": milliseconds into the song),
	// and while it is dragged.
	kMsgSeekTo = 'OSkT',
	kMsgSeeking = 'OSkg',
	// From the volume slider ("be:value": percent).
	kMsgSetVolume = 'OVSt',
	kMsgRepeat = 'ORpt',		// "repeat" (int32, PlaybackState::Repeat)
	kMsgShuffle = 'OShf',
	// What the player plays in, for the menu's marks: "repeat" (int32),
	// "shuffle" (bool)
	kMsgPlayOrder = 'OOrd'
};

// The player's window: a key menu bar with "File", "Plugins" and
// "Playback", and the song, its place in the playlist, its time, the seek
// bar and the volume below it. Files dropped on it join the playlist.
class MainWindow : public BWindow {
public:
							MainWindow(BRect frame, PlayerRequests* requests);

	virtual	void			MessageReceived(BMessage* message);
	virtual	bool			QuitRequested();
	// The playlist window goes with it.
	virtual	void			Quit();

	// Under the window's lock: one "<name> Settings…" item, and away with
	// it again.
			void			AddSettingsItem(const char* name, int32 instance);
			void			RemoveSettingsItem(int32 instance);
	// The desktop's sound has no song to pause, seek or skip.
			void			SetPlaybackEnabled(bool enabled);
			SongView*		Song() const { return fSong; }
	// Before Show: the desktop's file chooser, null for the kits' panel.
			void			SetFileChooser(FileChooser* chooser)
								{ fChooser.SetDesktopChooser(chooser); }
			PlaylistWindow*	Playlist() const { return fPlaylist; }

private:
	// What a menu, key, slider or drop asks the player to do; B_BAD_TYPE
	// for a message that asks nothing of it.
			status_t		_CommandFor(BMessage* message,
								PlaybackCommand* command);
			void			_MarkPlayOrder(BMessage* message);

			PlayerRequests*	fRequests;
			BMenu*			fPluginsMenu;
			BMenu*			fPlaybackMenu;
			BMenuItem*		fRepeatItems[3];
			BMenuItem*		fShuffleItem;
			SongView*		fSong;
			MusicChooser	fChooser;
			PlaylistWindow*	fPlaylist;
};

#endif
