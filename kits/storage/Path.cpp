/*
 * Keeps an absolute path as text, without empty or "." components. Usable input to any SetTo() or
 * to Append() leads to SetTo(path, leaf, normalize), which joins the parts, cleans them as text
 * where it can, and turns to the file system for ".." or on request. The new string replaces fName
 * only once it is complete, and a failure there unsets the object and leaves the error in
 * fCStatus.
 */
#include <Path.h>

#include <Directory.h>
#include <Entry.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "StoragePaths.h"

using namespace BPrivate;

namespace {

// Takes out empty and "." components; false when ".." is found, since only
// the file system can say where that leads.
bool
CleanLexically(const std::string& path, std::string* out)
{
	std::string result;
	size_t at = 0;
	// For "/a//./b" the parts are "", "a", "", "." and "b", which gives "/a/b". After the last
	// part, at is one past the size, and that ends the loop.
	while (at <= path.size()) {
		size_t next = path.find('/', at);
		if (next == std::string::npos)
			next = path.size();
		std::string part = path.substr(at, next - at);
		if (part == "..")
			return false;
		if (!part.empty() && part != ".") {
			result += '/';
			result += part;
		}
		at = next + 1;
	}
	// With no parts left, as for "/" or "/.", the path is the root.
	out->assign(result.empty() ? "/" : result);
	return true;
}

}	// namespace


BPath::BPath()
	:
	fName(NULL),
	fCStatus(B_NO_INIT)
{
}


BPath::BPath(const BPath& path)
	:
	fName(path.fName != NULL ? strdup(path.fName) : NULL),
	fCStatus(path.fCStatus)
{
}


BPath::BPath(const entry_ref* ref)
	:
	fName(NULL),
	fCStatus(B_NO_INIT)
{
	SetTo(ref);
}


BPath::BPath(const BEntry* entry)
	:
	fName(NULL),
	fCStatus(B_NO_INIT)
{
	SetTo(entry);
}


BPath::BPath(const char* dir, const char* leaf, bool normalize)
	:
	fName(NULL),
	fCStatus(B_NO_INIT)
{
	SetTo(dir, leaf, normalize);
}


BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize)
	:
	fName(NULL),
	fCStatus(B_NO_INIT)
{
	SetTo(dir, leaf, normalize);
}


BPath::~BPath()
{
	free(fName);
}


status_t
BPath::InitCheck() const
{
	return fCStatus;
}


status_t
BPath::SetTo(const entry_ref* ref)
{
	// An entry made from a bad ref carries the error.
	BEntry entry(ref);
	return SetTo(&entry);
}


status_t
BPath::SetTo(const BEntry* entry)
{
	if (entry == NULL || entry->_Path() == NULL) {
		Unset();
		return fCStatus = entry == NULL ? B_BAD_VALUE : entry->InitCheck();
	}
	return SetTo(entry->_Path());
}


status_t
BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
	// An absolute leaf is refused, not taken in place of path.
	if (path == NULL || path[0] == '\0' || (leaf != NULL && leaf[0] == '/')) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}

	std::string full;
	if (path[0] == '/')
		full = path;
	else {
		// Given NULL and 0, getcwd() allocates the buffer itself, so it has to be freed here.
		char* cwd = getcwd(NULL, 0);
		if (cwd == NULL) {
			Unset();
			return fCStatus = ErrnoToStatus(errno);
		}
		full = JoinPath(cwd, path);
		free(cwd);
	}
	if (leaf != NULL && leaf[0] != '\0')
		full = JoinPath(full, leaf);

	std::string result;
	// Without normalize, "/tmp/./x" is settled as text and links in it stay. "/tmp/../x" has to be
	// resolved, because /tmp could be a link to somewhere else.
	if (normalize || !CleanLexically(full, &result)) {
		// Resolves links and dots through the file system.
		status_t status = ResolveEntryPath(full.c_str(), false, &result);
		if (status != B_OK) {
			Unset();
			return fCStatus = status;
		}
	}
	// Equal is already too long: the terminating zero must also fit in B_PATH_NAME_LENGTH bytes.
	if (result.size() >= B_PATH_NAME_LENGTH) {
		Unset();
		return fCStatus = B_NAME_TOO_LONG;
	}

	char* copy = strdup(result.c_str());
	if (copy == NULL) {
		Unset();
		return fCStatus = B_NO_MEMORY;
	}
	free(fName);
	fName = copy;
	return fCStatus = B_OK;
}


status_t
BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
	if (dir == NULL || dir->_Path() == NULL) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	return SetTo(dir->_Path(), leaf, normalize);
}


void
BPath::Unset()
{
	free(fName);
	fName = NULL;
	fCStatus = B_NO_INIT;
}


status_t
BPath::Append(const char* path, bool normalize)
{
	if (fCStatus != B_OK)
		return fCStatus;
	// This refusal keeps the current path, whereas a failure in SetTo() below clears it.
	if (path == NULL || path[0] == '/')
		return B_BAD_VALUE;
	// A copy, since SetTo replaces fName.
	std::string current = fName;
	return SetTo(current.c_str(), path, normalize);
}


const char*
BPath::Path() const
{
	return fName;
}


const char*
BPath::Leaf() const
{
	if (fName == NULL)
		return NULL;
	const char* slash = strrchr(fName, '/');
	// Points into fName, so it lasts only until the path changes; for "/" it is the empty string.
	return slash != NULL ? slash + 1 : fName;
}


status_t
BPath::GetParent(BPath* path) const
{
	if (path == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	return SetToParent(fName, path);
}


BPath&
BPath::operator=(const BPath& item)
{
	if (this != &item) {
		free(fName);
		fName = item.fName != NULL ? strdup(item.fName) : NULL;
		fCStatus = item.fCStatus;
	}
	return *this;
}


BPath&
BPath::operator=(const char* path)
{
	// NULL gives B_NO_INIT here, while SetTo() would report B_BAD_VALUE.
	if (path == NULL)
		Unset();
	else
		SetTo(path);
	return *this;
}


bool
BPath::operator==(const BPath& item) const
{
	return *this == item.fName;
}


bool
BPath::operator==(const char* path) const
{
	if (fName == NULL || path == NULL)
		return fName == path;
	// The argument is compared as it stands, without cleaning: a path stored as "/a/b" does not
	// equal "/a//b".
	return strcmp(fName, path) == 0;
}


bool
BPath::operator!=(const BPath& item) const
{
	return !(*this == item);
}


bool
BPath::operator!=(const char* path) const
{
	return !(*this == path);
}
