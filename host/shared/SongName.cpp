/*
 * Picks a display name from the tags and falls back to the path's leaf; an artist without a title
 * is ignored.
 */
#include "shared/SongName.h"

#include <cctype>


bool
HasText(const char* text)
{
	if (text == NULL)
		return false;
	for (; *text != '\0'; text++) {
		// isspace is undefined for negative values other than EOF, hence the cast for bytes from
		// 0x80 up.
		if (!isspace((unsigned char)*text))
			return true;
	}
	return false;
}


std::string
SongName(const char* path, const char* title, const char* artist)
{
	if (HasText(title)) {
		if (HasText(artist))
			return std::string(artist) + " - " + title;
		return title;
	}
	std::string leaf = path != NULL ? path : "";
	size_t slash = leaf.find_last_of('/');
	if (slash != std::string::npos)
		leaf.erase(0, slash + 1);
	size_t dot = leaf.find_last_of('.');
	// A leading dot is part of the name, not an extension.
	if (dot != std::string::npos && dot > 0)
		leaf.erase(dot);
	return leaf;
}
