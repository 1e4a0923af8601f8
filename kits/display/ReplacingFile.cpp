/*
 * Open creates a uniquely named file next to the target, and the caller writes and closes the
 * descriptor. Commit syncs that file and renames it over the target. A non-empty fTemporary means
 * a file is still to be removed, which Abandon does for the destructor, a repeated Open and a
 * failed Commit.
 */
#include "ReplacingFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace BPrivate {


// mkstemp makes owner-only files; an output file gets what open(0666)
// would give. Read once, never by setting the umask, which is per process.
static mode_t
FileMode()
{
	static const mode_t mode = [] {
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
		// A umask of 022 gives 0644; 022 is also assumed if no Umask line can be read.
		return (mode_t)(0666 & ~mask);
	}();
	return mode;
}


ReplacingFile::ReplacingFile()
{
}


ReplacingFile::~ReplacingFile()
{
	Abandon();
}


int
ReplacingFile::Open(const char* path)
{
	Abandon();
	if (path == NULL || path[0] == '\0') {
		errno = EINVAL;
		return -1;
	}
	std::string temporary = std::string(path) + ".XXXXXX";
	std::vector<char> name(temporary.begin(), temporary.end());
	name.push_back('\0');
	int fd = mkostemp(name.data(), O_CLOEXEC);
	if (fd < 0)
		return -1;
	fchmod(fd, FileMode());
	fPath = path;
	fTemporary = name.data();
	return fd;
}


status_t
ReplacingFile::Commit()
{
	if (fTemporary.empty())
		return B_NO_INIT;
	// fsync works on the file, not on one descriptor's writes, so a fresh read-only descriptor
	// will do.
	int fd = open(fTemporary.c_str(), O_RDONLY | O_CLOEXEC);
	bool ok = fd >= 0 && fsync(fd) == 0;
	if (fd >= 0)
		close(fd);
	if (ok)
		ok = rename(fTemporary.c_str(), fPath.c_str()) == 0;
	if (!ok) {
		// The unlink in Abandon may overwrite errno.
		int saved = errno;
		Abandon();
		errno = saved;
		return B_IO_ERROR;
	}
	fTemporary.clear();
	return B_OK;
}


void
ReplacingFile::Abandon()
{
	if (!fTemporary.empty())
		unlink(fTemporary.c_str());
	fTemporary.clear();
}


}	// namespace BPrivate
