#include <ReplacingFile.h>

#include <atomic>
#include <cctype>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace BPrivate {

// Written out at this size, not at each of the libraries' small writes.
static const size_t kBufferSize = 64 * 1024;
// A temporary file is NAME plus this and what mkstemp puts in place of
// "XXXXXX": a name no one gives a file of their own, so that a leftover is
// known for ours by its name.
static const char kInfix[] = ".unfinished-";
static const size_t kRandom = 6;

static std::atomic<ReplacingFile::WriteFunction> sWrite{&write};


// mkstemp makes owner-only files; an output file gets what open(mode)
// would give. Read once, never by setting the umask, which is per process.
static mode_t
FileMode(mode_t mode)
{
	static const mode_t mask = [] {
		mode_t mask = 022;
		FILE* status = fopen("/proc/self/status", "re");
		if (status != NULL) {
			char line[128];
			unsigned int value;
			while (fgets(line, sizeof(line), status) != NULL) {
				if (sscanf(line, "Umask: %o", &value) == 1) {
					mask = (mode_t)value;
					break;
				}
			}
			fclose(status);
		}
		return mask;
	}();
	return mode & 0777 & ~mask;
}


static bool
IsRandomPart(const char* text)
{
	for (size_t i = 0; i < kRandom; i++) {
		char c = text[i];
		if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
				|| (c >= '0' && c <= '9')))
			return false;
	}
	return text[kRandom] == '\0';
}


static bool
IsTemporaryOf(const char* name, const std::string& leaf)
{
	const size_t infix = sizeof(kInfix) - 1;
	size_t length = strlen(name);
	return length == leaf.size() + infix + kRandom
		&& memcmp(name, leaf.data(), leaf.size()) == 0
		&& memcmp(name + leaf.size(), kInfix, infix) == 0
		&& IsRandomPart(name + leaf.size() + infix);
}


bool
ReplacingFile::IsTemporaryFor(const char* name, const char* ending)
{
	const size_t infix = sizeof(kInfix) - 1;
	size_t length = strlen(name);
	size_t endingLength = strlen(ending);
	if (length <= endingLength + infix + kRandom)
		return false;
	size_t leaf = length - infix - kRandom;
	return memcmp(name + leaf - endingLength, ending, endingLength) == 0
		&& memcmp(name + leaf, kInfix, infix) == 0
		&& IsRandomPart(name + leaf + infix);
}


// A run killed while writing leaves its temporary file for good. Only our
// own regular files under our names are taken, and only when no one holds
// them: a writer keeps its file locked until it is renamed or removed.
void
ReplacingFile::RemoveLeftovers(const std::string& folder,
	const std::function<bool(const char* name)>& isLeftover)
{
	DIR* dir = opendir(folder.c_str());
	if (dir == NULL)
		return;
	int dirFd = dirfd(dir);
	while (struct dirent* entry = readdir(dir)) {
		if (!isLeftover(entry->d_name))
			continue;
		int fd = openat(dirFd, entry->d_name,
			O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
		if (fd < 0)
			continue;
		struct stat held, named;
		if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
			&& held.st_uid == geteuid()
			&& flock(fd, LOCK_EX | LOCK_NB) == 0
			// Renamed into place or replaced while we looked.
			&& fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
			&& named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
			unlinkat(dirFd, entry->d_name, 0);
		}
		close(fd);
	}
	closedir(dir);
}


ReplacingFile::ReplacingFile()
	:
	fFd(-1),
	fError(0)
{
}


ReplacingFile::~ReplacingFile()
{
	Abandon();
}


ReplacingFile::WriteFunction
ReplacingFile::SetWriteFunction(WriteFunction function)
{
	return sWrite.exchange(function != NULL ? function : &write);
}


std::string
ReplacingFile::Reason(int error)
{
	std::string text = strerror(error);
	if (!text.empty())
		text[0] = (char)tolower((unsigned char)text[0]);
	return text;
}


bool
ReplacingFile::Open(const char* path, mode_t mode)
{
	Abandon();
	fError = 0;
	size_t length = path != NULL ? strlen(path) : 0;
	if (length == 0 || path[length - 1] == '/') {
		errno = EINVAL;
		return false;
	}
	std::string whole = path;
	size_t slash = whole.rfind('/');
	std::string folder = slash == std::string::npos ? "."
		: slash == 0                                ? "/"
													: whole.substr(0, slash);
	std::string leaf = whole.substr(slash + 1);
	RemoveLeftovers(folder,
		[&leaf](const char* name) { return IsTemporaryOf(name, leaf); });

	// Locked before anyone may take it for a leftover; one another run
	// removed in the instant before the lock makes us start again.
	std::vector<char> name;
	int fd = -1;
	for (int attempt = 0; attempt < 8 && fd < 0; attempt++) {
		name.assign(whole.begin(), whole.end());
		name.insert(name.end(), kInfix, kInfix + sizeof(kInfix) - 1);
		const char kRandomPart[] = "XXXXXX";
		name.insert(name.end(), kRandomPart, kRandomPart + sizeof(kRandomPart));
		fd = mkostemp(name.data(), O_CLOEXEC);
		if (fd < 0)
			return false;
		struct stat info;
		if (flock(fd, LOCK_EX) != 0 || fstat(fd, &info) != 0
			|| info.st_nlink == 0) {
			int saved = errno;
			close(fd);
			fd = -1;
			errno = saved != 0 ? saved : EAGAIN;
		}
	}
	if (fd < 0)
		return false;
	fchmod(fd, FileMode(mode));
	fFd = fd;
	fPath = std::move(whole);
	fFolder = std::move(folder);
	fTemporary = name.data();
	fBuffer.reserve(kBufferSize);
	return true;
}


bool
ReplacingFile::_Failed(int error)
{
	if (fError == 0)
		fError = error != 0 ? error : EIO;
	return false;
}


bool
ReplacingFile::_Flush()
{
	const uint8* data = fBuffer.data();
	size_t left = fBuffer.size();
	WriteFunction function = sWrite.load();
	while (left > 0) {
		ssize_t written = function(fFd, data, left);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0) {
			fBuffer.clear();
			return _Failed(written == 0 ? ENOSPC : errno);
		}
		data += written;
		left -= written;
	}
	fBuffer.clear();
	return true;
}


bool
ReplacingFile::Write(const void* data, size_t size)
{
	if (fFd < 0)
		return _Failed(EBADF);
	if (fError != 0)
		return false;
	const uint8* bytes = (const uint8*)data;
	while (size > 0) {
		size_t room = kBufferSize - fBuffer.size();
		size_t part = size < room ? size : room;
		fBuffer.insert(fBuffer.end(), bytes, bytes + part);
		bytes += part;
		size -= part;
		if (fBuffer.size() == kBufferSize && !_Flush())
			return false;
	}
	return true;
}


status_t
ReplacingFile::Commit()
{
	if (fFd < 0) {
		_Failed(EBADF);
		return B_NO_INIT;
	}
	bool ok = fError == 0 && _Flush();
	if (ok && fsync(fFd) != 0)
		ok = _Failed(errno);
	// Still locked while it moves, so that no clean-up takes it.
	if (ok && rename(fTemporary.c_str(), fPath.c_str()) != 0)
		ok = _Failed(errno);
	if (!ok) {
		Abandon();
		errno = fError;
		return B_IO_ERROR;
	}
	close(fFd);
	fFd = -1;
	fTemporary.clear();
	fBuffer.clear();
	// The rename itself must reach the disk; the file is in place already,
	// so a folder that cannot be synced fails nothing.
	int dir = open(fFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (dir >= 0) {
		fsync(dir);
		close(dir);
	}
	return B_OK;
}


void
ReplacingFile::Abandon()
{
	int saved = errno;
	if (!fTemporary.empty())
		unlink(fTemporary.c_str());
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	fTemporary.clear();
	fBuffer.clear();
	errno = saved;
}


}	// namespace BPrivate
