#ifndef SONG_NAME_H
#define SONG_NAME_H

#include <string>

// How a song is called wherever it is shown, whether its tags come from
// the file or from another player on the bus.
// "artist - title", or the title, or the file name without extension.
std::string SongName(const char* path, const char* title, const char* artist);
// A tag counts only with something besides blanks in it.
bool HasText(const char* text);

#endif
