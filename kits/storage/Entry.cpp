/*
 * Names file system entries in two forms and converts between them: an entry_ref holds a folder's
 * device and inode numbers plus a leaf name, a BEntry holds an absolute path. get_ref_for_path()
 * hands the folder's path to RememberFolder(), and BEntry::SetTo(ref) asks FolderPath() for it
 * again. Usable input to any BEntry setter ends in _SetToPath(), which resolves the path and
 * replaces the old state. No descriptor is held, so Exists() and the type checks ask the file
 * system at each call.
 */
#include <Entry.h>

#include <Directory.h>
#include <Path.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "StoragePaths.h"

using namespace BPrivate;

namespace {

char*
Duplicate(const char* string)
{
	return string != NULL ? strdup(string) : NULL;
}

}	// namespace


entry_ref::entry_ref()
	:
	device(-1),
	directory(-1),
	name(NULL)
{
}


entry_ref::entry_ref(dev_t device, ino_t directory, const char* name)
	:
	device(device),
	directory(directory),
	name(Duplicate(name))
{
}


entry_ref::entry_ref(const entry_ref& other)
	:
	device(other.device),
	directory(other.directory),
	name(Duplicate(other.name))
{
}


entry_ref::~entry_ref()
{
	free(name);
}


status_t
entry_ref::set_name(const char* newName)
{
	// The copy comes before the free, so newName may be the current name, and a failed allocation
	// leaves the old one in place.
	char* copy = Duplicate(newName);
	if (newName != NULL && copy == NULL)
		return B_NO_MEMORY;
	free(name);
	name = copy;
	return B_OK;
}


bool
entry_ref::operator==(const entry_ref& other) const
{
	if (device != other.device || directory != other.directory)
		return false;
	// At least one name is NULL here, so the pointers are equal only when both are.
	if (name == NULL || other.name == NULL)
		return name == other.name;
	return strcmp(name, other.name) == 0;
}


bool
entry_ref::operator!=(const entry_ref& other) const
{
	return !(*this == other);
}


entry_ref&
entry_ref::operator=(const entry_ref& other)
{
	if (this != &other) {
		device = other.device;
		directory = other.directory;
		set_name(other.name);
	}
	return *this;
}


status_t
get_ref_for_path(const char* path, entry_ref* ref)
{
	if (path == NULL || ref == NULL)
		return B_BAD_VALUE;
	std::string resolved;
	// With false a link in the last place stays itself, so the ref names the link and not its
	// target.
	status_t status = ResolveEntryPath(path, false, &resolved);
	if (status != B_OK)
		return status;

	std::string folder, leaf;
	SplitPath(resolved, &folder, &leaf);
	if (leaf.empty()) {
		// The root is its own folder.
		folder = "/";
		// BEntry::SetTo(ref) refuses an empty name, so "/" becomes the folder "/" with the name
		// ".".
		leaf = ".";
	}
	struct stat folderStat;
	if (stat(folder.c_str(), &folderStat) != 0)
		return ErrnoToStatus(errno);

	// Device and inode numbers alone give no path, so the folder is noted before a ref to it goes
	// out.
	RememberFolder(folderStat.st_dev, folderStat.st_ino, folder);
	entry_ref result(folderStat.st_dev, folderStat.st_ino, leaf.c_str());
	*ref = result;
	return B_OK;
}


BEntry::BEntry()
	:
	fPath(NULL),
	fCStatus(B_NO_INIT)
{
}


BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse)
	:
	fPath(NULL),
	fCStatus(B_NO_INIT)
{
	SetTo(dir, path, traverse);
}


BEntry::BEntry(const entry_ref* ref, bool traverse)
	:
	fPath(NULL),
	fCStatus(B_NO_INIT)
{
	SetTo(ref, traverse);
}


BEntry::BEntry(const char* path, bool traverse)
	:
	fPath(NULL),
	fCStatus(B_NO_INIT)
{
	SetTo(path, traverse);
}


BEntry::BEntry(const BEntry& entry)
	:
	fPath(Duplicate(entry.fPath)),
	fCStatus(entry.fCStatus)
{
}


BEntry::~BEntry()
{
	free(fPath);
}


status_t
BEntry::InitCheck() const
{
	return fCStatus;
}


bool
BEntry::Exists() const
{
	struct stat st;
	// lstat() does not follow a link, so a link whose target is gone still exists.
	return fPath != NULL && lstat(fPath, &st) == 0;
}


status_t
BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
	if (path == NULL) {
		Unset();
		// Unset() puts B_NO_INIT in fCStatus, so the real error has to be stored after it.
		return fCStatus = B_BAD_VALUE;
	}
	// An absolute path makes dir irrelevant; it may even be NULL.
	if (path[0] == '/')
		return SetTo(path, traverse);
	if (dir == NULL || dir->InitCheck() != B_OK || dir->_Path() == NULL) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	return _SetToPath(JoinPath(dir->_Path(), path).c_str(), traverse);
}


status_t
BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	// A ref names one entry in one folder; a name with a slash would
	// reach somewhere else.
	if (ref == NULL || ref->name == NULL || ref->name[0] == '\0'
		|| strchr(ref->name, '/') != NULL) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	std::string folder;
	status_t status = FolderPath(ref->device, ref->directory, &folder);
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	return _SetToPath(JoinPath(folder, ref->name).c_str(), traverse);
}


status_t
BEntry::SetTo(const char* path, bool traverse)
{
	return _SetToPath(path, traverse);
}


void
BEntry::Unset()
{
	free(fPath);
	fPath = NULL;
	fCStatus = B_NO_INIT;
}


status_t
BEntry::GetRef(entry_ref* ref) const
{
	if (ref == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	return get_ref_for_path(fPath, ref);
}


status_t
BEntry::GetPath(BPath* path) const
{
	if (path == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	return path->SetTo(fPath);
}


status_t
BEntry::GetParent(BEntry* entry) const
{
	if (entry == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	return SetToParent(fPath, entry);
}


status_t
BEntry::GetParent(BDirectory* dir) const
{
	if (dir == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	return SetToParent(fPath, dir);
}


// The buffer must hold B_FILE_NAME_LENGTH bytes however short the name is, because strncpy() fills
// the rest with zeros.
status_t
BEntry::GetName(char* buffer) const
{
	if (buffer == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	std::string folder, leaf;
	SplitPath(fPath, &folder, &leaf);
	if (leaf.empty())
		leaf = "/";
	// Leaves are checked against this length when the entry is set.
	strncpy(buffer, leaf.c_str(), B_FILE_NAME_LENGTH - 1);
	buffer[B_FILE_NAME_LENGTH - 1] = '\0';
	return B_OK;
}


bool
BEntry::IsFile() const
{
	struct stat st;
	// A link to a file is not a file here, unless the entry was set with traverse, which stores
	// the target's path instead.
	return fPath != NULL && lstat(fPath, &st) == 0 && S_ISREG(st.st_mode);
}


bool
BEntry::IsDirectory() const
{
	struct stat st;
	return fPath != NULL && lstat(fPath, &st) == 0 && S_ISDIR(st.st_mode);
}


bool
BEntry::IsSymLink() const
{
	struct stat st;
	return fPath != NULL && lstat(fPath, &st) == 0 && S_ISLNK(st.st_mode);
}


BEntry&
BEntry::operator=(const BEntry& item)
{
	if (this != &item) {
		free(fPath);
		fPath = Duplicate(item.fPath);
		fCStatus = item.fCStatus;
	}
	return *this;
}


bool
BEntry::operator==(const BEntry& item) const
{
	// Only the path text counts: two hard links to one file differ, while two unset entries are
	// equal even if their errors are not.
	if (fPath == NULL || item.fPath == NULL)
		return fPath == item.fPath;
	return strcmp(fPath, item.fPath) == 0;
}


bool
BEntry::operator!=(const BEntry& item) const
{
	return !(*this == item);
}


const char*
BEntry::_Path() const
{
	return fCStatus == B_OK ? fPath : NULL;
}


status_t
BEntry::_SetToPath(const char* path, bool traverse)
{
	std::string resolved;
	// Resolved before Unset(), since path may point to this entry's own fPath, which Unset()
	// frees.
	status_t status = ResolveEntryPath(path, traverse, &resolved);
	Unset();
	if (status != B_OK)
		return fCStatus = status;
	fPath = strdup(resolved.c_str());
	if (fPath == NULL)
		return fCStatus = B_NO_MEMORY;
	return fCStatus = B_OK;
}
