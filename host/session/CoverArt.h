#ifndef COVER_ART_H
#define COVER_ART_H

#include <string>

struct SongTags;

// Where a picture of a song's cover is, for a program that shows it: the
// cover the file carries, written once to the user's cache, else a cover
// image in the song's folder.
class CoverArt {
public:
	// A file:// URI, or "" when there is no cover.
	static	std::string		UriFor(const std::string& path,
								const SongTags& tags);
	// $XDG_CACHE_HOME/orphix/covers.
	static	std::string		CacheFolder();

private:
	static	std::string		_Cached(const std::string& path,
								const SongTags& tags);
	static	std::string		_Beside(const std::string& path);
};

#endif
