#ifndef PLAYLIST_ITEM_H
#define PLAYLIST_ITEM_H

#include <ListItem.h>
#include <String.h>

#include <string>

// One song of the playlist: its name, its length once known at the right,
// and a mark when it is the one playing.
class PlaylistItem : public BStringItem {
public:
							PlaylistItem(const std::string& path,
								const std::string& name, bigtime_t length);

	virtual	void			DrawItem(BView* owner, BRect frame,
								bool complete = false);

	const	std::string&	Path() const { return fPath; }
			bigtime_t		Length() const { return fLength; }
			void			SetLength(bigtime_t length) { fLength = length; }
			bool			IsPlaying() const { return fPlaying; }
			void			SetPlaying(bool playing) { fPlaying = playing; }

	// What a song not yet opened is called: its file name without the
	// extension.
	static	std::string		NameForPath(const std::string& path);

private:
			std::string		fPath;
			bigtime_t		fLength;
			bool			fPlaying;
};

#endif
