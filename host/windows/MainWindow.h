#ifndef MAIN_WINDOW_H
#define MAIN_WINDOW_H

#include <Window.h>

class BMenu;
class PlayerRequests;
class SongView;

enum {
	kMsgQuitPlayer = 'OQut',
	kMsgOpenSettings = 'OSet',	// "instance" (int32)
	kMsgSongInfo = 'OSng'		// "name" (string), "elapsed", "total" (int64, us)
};

// The player's window: a key menu bar with "File" and "Plugins", and the
// title and time of the song below it.
class MainWindow : public BWindow {
public:
							MainWindow(BRect frame, PlayerRequests* requests);

	virtual	void			MessageReceived(BMessage* message);
	virtual	bool			QuitRequested();

	// Under the window's lock: one "<name> Settings…" item.
			void			AddSettingsItem(const char* name, int32 instance);
			SongView*		Song() const { return fSong; }

private:
			PlayerRequests*	fRequests;
			BMenu*			fPluginsMenu;
			SongView*		fSong;
};

#endif
