#ifndef SONG_VIEW_H
#define SONG_VIEW_H

#include <String.h>
#include <View.h>

// The playing song's title, its place in the playlist, how far it has got,
// whether it plays and how loud. The keys of the main window come here.
class SongView : public BView {
public:
							SongView(BRect frame);

	virtual	void			Draw(BRect updateRect);
	virtual	void			MessageReceived(BMessage* message);
	virtual	void			KeyDown(const char* bytes, int32 numBytes);

private:
			BString			fName;
			BString			fStatus;
			bigtime_t		fElapsed;
			bigtime_t		fTotal;
			bool			fListening;
			int32			fSong;
			int32			fSongs;
			double			fVolume;
};

#endif
