#ifndef PLAYBACK_COMMAND_H
#define PLAYBACK_COMMAND_H

#include "shared/PlaybackState.h"

#include <SupportDefs.h>

#include <string>
#include <vector>

// What the keys, the menus, the script and the session bus ask of the
// player.
struct PlaybackCommand {
	enum Kind {
		kPlayPause,
		kPlay,
		kPause,
		kStop,
		kNext,
		kPrevious,
		kSeek,			// by offset microseconds
		kSetPosition,	// to offset microseconds in song index
		kSetVolume,		// to volume
		kChangeVolume,	// by volume
		kAppend,		// paths, at the end of the playlist; play: the
						// first of them plays at once
		kReplace,		// paths in place of the playlist, played from the first
		kPlaySong,		// song index, from its start
		kRemoveSong,	// song index
		kMoveSong,		// song index, to the index to
		kInsert,		// paths, before song index
		kSetRepeat,		// to repeat
		kSetShuffle		// to shuffle
	};

	Kind			kind;
	bigtime_t		offset = 0;
	int32			song = -1;
	int32			to = -1;
	double			volume = 0;
	std::vector<std::string> paths;
	bool			play = false;
	PlaybackState::Repeat repeat = PlaybackState::kRepeatOff;
	bool			shuffle = false;
};

#endif
