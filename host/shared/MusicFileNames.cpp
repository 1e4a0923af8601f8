/*
 * Tells songs and playlists by extension alone; no file is opened. IsAudioFile and IsPlaylistFile
 * look up what ExtensionOf returns in their fixed lists, so a list entry must be lower case and
 * without a dot to match.
 */
#include "shared/MusicFileNames.h"

#include <algorithm>
#include <ctype.h>


const std::vector<std::string>&
MusicFileNames::AudioExtensions()
{
	static const std::vector<std::string> kExtensions = {"aac", "aif", "aifc",
		"aiff", "ape", "au", "caf", "flac", "m4a", "mka", "mp2", "mp3", "mpc",
		"oga", "ogg", "opus", "snd", "tta", "w64", "wav", "wma", "wv"};
	return kExtensions;
}


const std::vector<std::string>&
MusicFileNames::PlaylistExtensions()
{
	static const std::vector<std::string> kExtensions = {"m3u", "m3u8", "pls"};
	return kExtensions;
}


std::string
MusicFileNames::ExtensionOf(const std::string& path)
{
	// The folders are cut off first, so a dot in one does not count: "a.b/song" has no extension.
	size_t slash = path.find_last_of('/');
	std::string leaf = slash == std::string::npos ? path
												  : path.substr(slash + 1);
	size_t dot = leaf.find_last_of('.');
	if (dot == std::string::npos || dot == 0)
		return "";
	// A name ending in a dot gives an empty string here, which is in neither list.
	std::string extension = leaf.substr(dot + 1);
	for (char& c : extension)
		c = (char)tolower((unsigned char)c);
	return extension;
}


bool
MusicFileNames::IsAudioFile(const std::string& path)
{
	const std::vector<std::string>& known = AudioExtensions();
	return std::find(known.begin(), known.end(), ExtensionOf(path))
		!= known.end();
}


bool
MusicFileNames::IsPlaylistFile(const std::string& path)
{
	const std::vector<std::string>& known = PlaylistExtensions();
	return std::find(known.begin(), known.end(), ExtensionOf(path))
		!= known.end();
}
