#ifndef PLAYLIST_MESSAGES_H
#define PLAYLIST_MESSAGES_H

#include <SupportDefs.h>

// Between the player and the playlist window.
enum {
	// The whole list: for each song a "path" and a "name" (string, empty
	// until the song has been opened) and a "length" (int64 us, -1 until
	// known); "playing" (int32, -1 for none).
	kMsgPlaylist = 'OPls',
	// "song" (int32): the one playing now, -1 for none.
	kMsgPlaying = 'OPlg',
	// From the list: "index" (int32) to play or to remove.
	kMsgPlaySong = 'OPlI',
	kMsgRemoveSong = 'ORmS',
	// "from", "to" (int32): where the row went.
	kMsgMoveSong = 'OMvS',
	// The File menu's item: the playlist window shown or hidden.
	kMsgTogglePlaylist = 'OTgP'
};

#endif
