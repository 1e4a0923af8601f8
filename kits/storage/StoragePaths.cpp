/*
 * Turns paths into absolute ones free of links and dots, and leads a device and inode pair back to
 * a folder's path. ResolveEntryPath resolves the folder alone and joins the leaf on again, so that
 * a file yet to be created gets a path too. RememberFolder fills a table shared by the whole
 * process and FolderPath looks there, so a folder must be remembered before it can be found.
 */
#include "StoragePaths.h"

#include <StorageDefs.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <utility>

namespace BPrivate {

namespace {

// The result is assigned only after realpath is done with path, so out may be the same string, as
// ResolveEntryPath has it.
status_t
RealPath(const std::string& path, std::string* out)
{
	char* resolved = realpath(path.c_str(), NULL);
	if (resolved == NULL)
		return ErrnoToStatus(errno);
	out->assign(resolved);
	free(resolved);
	return B_OK;
}


// Inode numbers are unique only within one device, hence the pair as key.
struct FolderTable {
	std::mutex lock;
	std::map<std::pair<dev_t, ino_t>, std::string> paths;
};

FolderTable&
Folders()
{
	// Never deleted, so the table can still be used while static destructors run.
	static FolderTable* sTable = new FolderTable;
	return *sTable;
}

}	// namespace


void
RememberFolder(dev_t device, ino_t inode, const std::string& path)
{
	FolderTable& table = Folders();
	std::lock_guard<std::mutex> held(table.lock);
	table.paths[std::make_pair(device, inode)] = path;
}


status_t
FolderPath(dev_t device, ino_t inode, std::string* path)
{
	std::string known;
	{
		FolderTable& table = Folders();
		std::lock_guard<std::mutex> held(table.lock);
		auto found = table.paths.find(std::make_pair(device, inode));
		if (found == table.paths.end())
			return B_ENTRY_NOT_FOUND;
		// Copied so that the lock is not held during stat, which can wait on a slow disk.
		known = found->second;
	}
	// The remembered path may since have been renamed or taken by another folder; only the same
	// device and inode prove it current.
	struct stat st;
	if (stat(known.c_str(), &st) != 0 || st.st_dev != device
		|| st.st_ino != inode || !S_ISDIR(st.st_mode))
		return B_ENTRY_NOT_FOUND;
	*path = known;
	return B_OK;
}


status_t
ErrnoToStatus(int error)
{
	switch (error) {
		case 0:
			return B_OK;
		case ENOENT:
			return B_ENTRY_NOT_FOUND;
		case EACCES:
		case EPERM:
			return B_PERMISSION_DENIED;
		case ENOTDIR:
			return B_NOT_A_DIRECTORY;
		case EISDIR:
			return B_IS_A_DIRECTORY;
		case ELOOP:
			return B_LINK_LIMIT;
		case ENAMETOOLONG:
			return B_NAME_TOO_LONG;
		case ENOMEM:
			return B_NO_MEMORY;
		case EMFILE:
		case ENFILE:
			return B_NO_MORE_FDS;
		case EEXIST:
			return B_FILE_EXISTS;
		case EROFS:
			return B_READ_ONLY_DEVICE;
		case ENOSPC:
			return B_DEVICE_FULL;
		case EINVAL:
			return B_BAD_VALUE;
		default:
			return B_IO_ERROR;
	}
}


// "/a/b" gives "/a" and "b", "/a" gives "/" and "a". The folder is written before the leaf is
// read, so folder must not point to path itself.
void
SplitPath(const std::string& path, std::string* folder, std::string* leaf)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos) {
		folder->clear();
		leaf->assign(path);
		return;
	}
	folder->assign(slash == 0 ? std::string("/") : path.substr(0, slash));
	leaf->assign(path.substr(slash + 1));
}


std::string
JoinPath(const std::string& folder, const char* name)
{
	if (name[0] == '/' || folder.empty())
		return name;
	if (folder.back() == '/')
		return folder + name;
	return folder + "/" + name;
}


// On success the caller owns both results: the descriptor to close and the string to free().
status_t
OpenResolved(const char* path, int flags, int* fd, char** resolved)
{
	int opened = open(path, flags | O_CLOEXEC);
	if (opened < 0)
		return ErrnoToStatus(errno);
	char* real = realpath(path, NULL);
	if (real == NULL) {
		// Converted before close, which may change errno.
		status_t status = ErrnoToStatus(errno);
		close(opened);
		return status;
	}
	*fd = opened;
	*resolved = real;
	return B_OK;
}


status_t
ResolveEntryPath(const char* path, bool traverse, std::string* out)
{
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;

	std::string absolute;
	if (path[0] == '/')
		absolute = path;
	else {
		char* cwd = getcwd(NULL, 0);
		if (cwd == NULL)
			return ErrnoToStatus(errno);
		absolute = JoinPath(cwd, path);
		free(cwd);
	}
	// "/a/b//" becomes "/a/b", as a trailing slash would leave the leaf empty; "/" keeps its own.
	while (absolute.size() > 1 && absolute.back() == '/')
		absolute.pop_back();

	std::string folder, leaf;
	SplitPath(absolute, &folder, &leaf);
	if (leaf == "." || leaf == "..") {
		// Such a name stands for a folder; find out which.
		status_t status = RealPath(absolute, &absolute);
		if (status != B_OK)
			return status;
		SplitPath(absolute, &folder, &leaf);
	}
	// Only the root gets here, given as such or reached through a dot name.
	if (leaf.empty()) {
		out->assign("/");
		return B_OK;
	}
	// The limit counts the terminating null, so 255 bytes is the longest leaf.
	if (leaf.size() >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;

	std::string realFolder;
	status_t status = RealPath(folder, &realFolder);
	if (status != B_OK)
		return status;
	struct stat folderStat;
	if (stat(realFolder.c_str(), &folderStat) != 0)
		return ErrnoToStatus(errno);
	// realpath resolves plain files as well, so a file in the folder's place is caught only here.
	if (!S_ISDIR(folderStat.st_mode))
		return B_NOT_A_DIRECTORY;

	std::string full = JoinPath(realFolder, leaf.c_str());
	if (traverse) {
		struct stat leafStat;
		// A leaf that does not exist passes, since lstat fails; a link to nothing is an error from
		// RealPath.
		if (lstat(full.c_str(), &leafStat) == 0 && S_ISLNK(leafStat.st_mode)) {
			status = RealPath(full, &full);
			if (status != B_OK)
				return status;
		}
	}
	if (full.size() >= B_PATH_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	out->swap(full);
	return B_OK;
}

}	// namespace BPrivate
