#ifndef MUSIC_FILE_NAMES_H
#define MUSIC_FILE_NAMES_H

#include <string>
#include <vector>

// Which names are songs and playlists: what a folder gives the playlist,
// and what the file choosers show.
class MusicFileNames {
public:
	// Extensions in lower case, without the dot; letter case is ignored
	// in the names.
	static	const std::vector<std::string>& AudioExtensions();
	static	const std::vector<std::string>& PlaylistExtensions();

	static	bool			IsAudioFile(const std::string& path);
	static	bool			IsPlaylistFile(const std::string& path);
	// The leaf's extension in lower case; empty for none (".hidden" has
	// none).
	static	std::string		ExtensionOf(const std::string& path);
};

#endif
