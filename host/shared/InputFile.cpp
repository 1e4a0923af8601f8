/*
 * Reads a file whole into memory and reports failures as one-line messages. ReadInputFile gets its
 * descriptor from OpenInputFile, which turns away what is not a regular file, then reads chunks up
 * to the limit. Both pass the path through EscapedBytes before it enters a message.
 */
#include "shared/InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


int
OpenInputFile(const char* path, const char* what, std::string* error)
{
	// Without O_NONBLOCK opening a FIFO waits for a writer.
	int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (fd < 0) {
		*error = EscapedBytes(path) + ": cannot open " + what + ": "
			+ strerror(errno);
		return -1;
	}
	struct stat st;
	if (fstat(fd, &st) != 0) {
		// close may change errno, which the caller reads after a -1, so it is kept and put back.
		int saved = errno;
		*error = EscapedBytes(path) + ": cannot open " + what + ": "
			+ strerror(saved);
		close(fd);
		errno = saved;
		return -1;
	}
	if (!S_ISREG(st.st_mode)) {
		*error = EscapedBytes(path) + ": cannot read " + what + ": "
			+ (S_ISDIR(st.st_mode) ? "is a folder" : "not a regular file");
		close(fd);
		// No system call failed here, so errno is set by hand, after close.
		errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
		return -1;
	}
	// Only the open needed O_NONBLOCK; the caller gets a blocking descriptor.
	int flags = fcntl(fd, F_GETFL);
	if (flags >= 0)
		fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
	return fd;
}


static std::string
SizeText(size_t bytes)
{
	// Only whole mebibytes are shortened: 2097152 gives "2 MiB", 1572864 stays "1572864 bytes".
	if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
		return std::to_string(bytes / (1024 * 1024)) + " MiB";
	return std::to_string(bytes) + " bytes";
}


bool
ReadInputFile(const char* path, const char* what, size_t limit,
	std::string* data, std::string* error)
{
	int fd = OpenInputFile(path, what, error);
	if (fd < 0)
		return false;
	std::string text;
	char chunk[65536];
	for (;;) {
		ssize_t got = read(fd, chunk, sizeof(chunk));
		if (got < 0) {
			if (errno == EINTR)
				continue;
			*error = EscapedBytes(path) + ": cannot read " + what + ": "
				+ strerror(errno);
			close(fd);
			return false;
		}
		if (got == 0)
			break;
		// Counted as read, not by the size stat gives: a file that grows
		// while it is read stops at the limit too.
		if (text.size() + (size_t)got > limit) {
			*error = EscapedBytes(path) + ": cannot read " + what
				+ ": larger than " + SizeText(limit);
			close(fd);
			return false;
		}
		text.append(chunk, (size_t)got);
	}
	close(fd);
	// data changes only here, so a failed read leaves the caller's string as it was.
	data->swap(text);
	return true;
}


std::string
EscapedBytes(const std::string& bytes)
{
	static const char kHex[] = "0123456789abcdef";
	std::string result;
	result.reserve(bytes.size());
	for (unsigned char c : bytes) {
		if (c == '\\')
			result += "\\\\";
		else if (c < 0x20 || c == 0x7f) {
			// High four bits first: 0x1b becomes "\x1b". Bytes from 0x80 up pass unchanged, so
			// UTF-8 names stay readable.
			result += "\\x";
			result += kHex[c >> 4];
			result += kHex[c & 15];
		} else
			result += (char)c;
	}
	return result;
}
