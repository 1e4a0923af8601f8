#ifndef SONG_VIEW_H
#define SONG_VIEW_H

#include <String.h>
#include <View.h>

class PlayerSlider;

// The playing song's title, its place in the playlist, how far it has got,
// whether it plays and how loud; the seek bar and the volume slider below,
// and a status line for what the user should know (a card that failed).
// The keys of the main window come here. The window's title names the
// song while one plays.
class SongView : public BView {
public:
							SongView(BRect frame);

	virtual	void			Draw(BRect updateRect);
	virtual	void			MessageReceived(BMessage* message);
	virtual	void			KeyDown(const char* bytes, int32 numBytes);

	// The song whose time the seek bar shows, -1 for none.
			int32			CurrentSong() const { return fSong; }
	// The seek bar is being dragged to this time: shown until let go.
			void			ShowSeeking(bigtime_t time);
			PlayerSlider*	SeekBar() const { return fSeekBar; }
			PlayerSlider*	VolumeSlider() const { return fVolumeSlider; }

private:
			void			_UpdateControls();
			void			_UpdateTitle();

			BString			fName;
			BString			fArtist;
			BString			fTitle;
			BString			fStatus;
			BString			fNotice;
			bigtime_t		fElapsed;
			bigtime_t		fTotal;
			bool			fListening;
			int32			fSong;
			int32			fSongs;
			double			fVolume;
			PlayerSlider*	fSeekBar;
			PlayerSlider*	fVolumeSlider;
			bigtime_t		fSeeking;
};

#endif
