#ifndef _KITS_STORAGE_PATHS_H
#define _KITS_STORAGE_PATHS_H

#include <SupportDefs.h>

#include <string>

namespace BPrivate {

status_t ErrnoToStatus(int error);

// An absolute path for an entry: its folder with every link and dot
// resolved, then its leaf, resolved too when traverse is set and the leaf
// is a link. The leaf itself need not exist; its folder must.
status_t ResolveEntryPath(const char* path, bool traverse, std::string* out);

// Folder part and leaf of an absolute path; "/" has the leaf "".
void SplitPath(const std::string& path, std::string* folder, std::string* leaf);

// The path of name inside the folder path, or name itself when absolute.
std::string JoinPath(const std::string& folder, const char* name);

// Sets target (an entry, folder or path) to the folder holding the absolute
// path; the root has none.
template <typename Target>
status_t
SetToParent(const char* path, Target* target)
{
	std::string folder, leaf;
	SplitPath(path, &folder, &leaf);
	if (leaf.empty())
		return B_ENTRY_NOT_FOUND;
	return target->SetTo(folder.c_str());
}


// Folders by device and inode, so that a ref, which names its folder only
// so, leads back to a path. A folder found moved or replaced is not found.
void RememberFolder(dev_t device, ino_t inode, const std::string& path);
status_t FolderPath(dev_t device, ino_t inode, std::string* path);

// Opens path with the open(2) flags given (close-on-exec added) and finds
// its real path; on failure nothing is left open.
status_t OpenResolved(const char* path, int flags, int* fd, char** resolved);

}	// namespace BPrivate

#endif
