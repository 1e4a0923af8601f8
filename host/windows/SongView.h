#ifndef SONG_VIEW_H
#define SONG_VIEW_H

#include <String.h>
#include <View.h>

// The playing song's title and how far it has got.
class SongView : public BView {
public:
							SongView(BRect frame);

	virtual	void			Draw(BRect updateRect);
	virtual	void			MessageReceived(BMessage* message);

	static	BString			FormatTime(bigtime_t time);

private:
			BString			fName;
			bigtime_t		fElapsed;
			bigtime_t		fTotal;
			bool			fListening;
};

#endif
