#ifndef PLAYBACK_STATE_H
#define PLAYBACK_STATE_H

#include <SupportDefs.h>

#include <string>

// What the player is doing, as its window and the session bus show it.
struct PlaybackState {
	enum Status { kPlaying, kPaused, kStopped };
	enum Repeat { kRepeatOff, kRepeatList, kRepeatSong };

	Status			status = kStopped;
	int32			song = -1;			// index in the playlist, -1 for none
	int32			songs = 0;			// in the playlist
	std::string		name;				// what FileChange reported
	std::string		title;
	std::string		artist;
	std::string		path;
	bigtime_t		position = 0;		// microseconds into the song
	bigtime_t		length = -1;		// of the song, -1 when not known
	double			volume = 1.0;		// 0 to 1
	// What the window's status line tells, as a card that failed.
	std::string		notice;
	Repeat			repeat = kRepeatOff;
	bool			shuffle = false;
	bool			canGoNext = false;	// Next would change the song

	static	const char*		StatusName(Status status)
							{
								return status == kPlaying ? "Playing"
									: status == kPaused ? "Paused"
									: "Stopped";
							}
};

#endif
