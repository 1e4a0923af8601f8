/*
 * Lists a folder through a directory stream laid over BNode's way of opening and closing. The
 * SetTo() calls end in BNode::SetTo(path), which calls the virtual _Close() and then _SetToPath(),
 * and the overrides here drop and create the stream. GetNextEntry(), GetNextRef(), Rewind() and
 * CountEntries() share the one read position of fDir, so a call to one changes where the others go
 * on.
 */
#include <Directory.h>

#include <Entry.h>

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "StoragePaths.h"

using namespace BPrivate;

namespace {

bool
IsDotOrDotDot(const char* name)
{
	return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

}	// namespace


BDirectory::BDirectory()
	:
	fDir(NULL)
{
}


// The base starts empty and is not copied, because a copied descriptor would be closed by both
// objects. The assignment then opens the folder anew, with a read position of its own.
BDirectory::BDirectory(const BDirectory& dir)
	:
	BNode(),
	fDir(NULL)
{
	*this = dir;
}


BDirectory::BDirectory(const entry_ref* ref)
	:
	fDir(NULL)
{
	SetTo(ref);
}


BDirectory::BDirectory(const BEntry* entry)
	:
	fDir(NULL)
{
	SetTo(entry);
}


BDirectory::BDirectory(const char* path)
	:
	fDir(NULL)
{
	SetTo(path);
}


BDirectory::BDirectory(const BDirectory* dir, const char* path)
	:
	fDir(NULL)
{
	SetTo(dir, path);
}


BDirectory::~BDirectory()
{
	// Must happen here: once ~BNode() runs, this override can no longer be reached and the stream
	// would stay open.
	BDirectory::_Close();
}


status_t
BDirectory::SetTo(const entry_ref* ref)
{
	return BNode::SetTo(ref);
}


status_t
BDirectory::SetTo(const BEntry* entry)
{
	return BNode::SetTo(entry);
}


status_t
BDirectory::SetTo(const char* path)
{
	return BNode::SetTo(path);
}


status_t
BDirectory::SetTo(const BDirectory* dir, const char* path)
{
	return BNode::SetTo(dir, path);
}


status_t
BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	return entry->SetTo(fPath);
}


bool
BDirectory::Contains(const char* path, int32 nodeFlags) const
{
	if (path == NULL || fCStatus != B_OK)
		return false;
	std::string full;
	if (ResolveEntryPath(JoinPath(fPath, path).c_str(), false, &full) != B_OK)
		return false;
	// The slash keeps siblings out: for "/home" the prefix is "/home/", so "/home2/a" does not
	// match. For the root the prefix stays "/", and the size test below keeps the root from
	// containing itself.
	std::string prefix = fPath;
	if (prefix != "/")
		prefix += '/';
	struct stat st;
	if (full.compare(0, prefix.size(), prefix) != 0
		|| full.size() <= prefix.size() || lstat(full.c_str(), &st) != 0)
		return false;
	if ((nodeFlags & B_ANY_NODE) == B_ANY_NODE)
		return true;
	int32 flavor = S_ISLNK(st.st_mode) ? B_SYMLINK_NODE
		: S_ISDIR(st.st_mode)          ? B_DIRECTORY_NODE
									   : B_FILE_NODE;
	return (nodeFlags & flavor) != 0;
}


status_t
BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK || fDir == NULL)
		return fCStatus != B_OK ? fCStatus : B_NO_INIT;
	for (;;) {
		// readdir() returns NULL both at the end and on failure; only an errno cleared beforehand
		// tells the two apart.
		errno = 0;
		struct dirent* item = readdir(fDir);
		if (item == NULL) {
			entry->Unset();
			return errno != 0 ? ErrnoToStatus(errno) : B_ENTRY_NOT_FOUND;
		}
		if (IsDotOrDotDot(item->d_name))
			continue;
		return entry->SetTo(this, item->d_name, traverse);
	}
}


status_t
BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	BEntry entry;
	status_t status = GetNextEntry(&entry, false);
	if (status != B_OK)
		return status;
	return entry.GetRef(ref);
}


status_t
BDirectory::Rewind()
{
	if (fCStatus != B_OK || fDir == NULL)
		return fCStatus != B_OK ? fCStatus : B_NO_INIT;
	rewinddir(fDir);
	return B_OK;
}


int32
BDirectory::CountEntries()
{
	if (Rewind() != B_OK)
		return 0;
	int32 count = 0;
	while (struct dirent* item = readdir(fDir)) {
		if (!IsDotOrDotDot(item->d_name))
			count++;
	}
	// Leaves the stream at its start, so counting in the middle of a listing makes the listing
	// begin again.
	Rewind();
	return count;
}


BDirectory&
BDirectory::operator=(const BDirectory& dir)
{
	if (this == &dir)
		return *this;
	if (dir.InitCheck() == B_OK && dir._Path() != NULL) {
		std::string path = dir._Path();
		SetTo(path.c_str());
	} else {
		Unset();
		fCStatus = dir.InitCheck();
	}
	return *this;
}


status_t
BDirectory::_SetToPath(const char* path)
{
	int fd;
	char* resolved;
	status_t status = OpenResolved(path, O_RDONLY | O_DIRECTORY, &fd,
		&resolved);
	if (status != B_OK)
		return status;
	DIR* dir = fdopendir(fd);
	if (dir == NULL) {
		// Taken before close(), which may change errno. fdopendir() takes over the descriptor only
		// on success, so here it is still ours to close.
		status = ErrnoToStatus(errno);
		close(fd);
		free(resolved);
		return status;
	}
	fDir = dir;
	fFd = dirfd(dir);
	fPath = resolved;
	return B_OK;
}


void
BDirectory::_Close()
{
	if (fDir != NULL) {
		// The stream owns the descriptor.
		closedir(fDir);
		fDir = NULL;
		// Keeps BNode::_Close() from closing the same number again, which might by then belong to
		// another open file.
		fFd = -1;
	}
	BNode::_Close();
}
