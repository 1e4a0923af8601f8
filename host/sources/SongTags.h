#ifndef SONG_TAGS_H
#define SONG_TAGS_H

#include <SupportDefs.h>

#include <string>
#include <vector>

// What a song's file tells of its album beyond title and artist: read
// apart from playing, for those who show the song.
struct SongTags {
	std::string		album;
	std::string		albumArtist;
	int32			trackNumber = 0;	// 0: not told
	// The cover the file carries, as stored, and its kind ("jpg", "png");
	// empty when there is none.
	std::vector<uint8> cover;
	std::string		coverType;

	// False when the file cannot be read as a song; *tags then empty.
	static	bool			Read(const std::string& path, SongTags* tags);
};

#endif
