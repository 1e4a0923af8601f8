#ifndef INPUT_FILE_H
#define INPUT_FILE_H

#include <cstddef>
#include <string>

// Files the player reads whole (scripts, playlists): only regular files,
// links to them included, are read. A FIFO or a device is refused at once
// rather than blocking or streaming forever, and so is a file past limit.
// False with a one-line message naming the file.
// what names the kind of file in it: "PATH: cannot read script: ...".
bool ReadInputFile(const char* path, const char* what, size_t limit,
	std::string* data, std::string* error);

// Opens path read-only for the same rule: a descriptor, or -1 with the
// message set and errno telling why (ENOENT for a missing file).
int OpenInputFile(const char* path, const char* what, std::string* error);

// Bytes from a file as a message may show them: control bytes and
// backslashes escaped, so a NUL or a terminal sequence cannot cut or
// garble the line.
std::string EscapedBytes(const std::string& bytes);

#endif
