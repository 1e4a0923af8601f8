/*
 * Opens a file or folder and keeps its descriptor and resolved path until it is set again, unset
 * or destroyed. Usable input to any SetTo() ends in SetTo(path), which closes the old node through
 * the virtual _Close() and opens the new one through the virtual _SetToPath(). The result stays in
 * fCStatus, so the constructors can ignore what SetTo() returns.
 */
#include <Node.h>

#include <Directory.h>
#include <Entry.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "StoragePaths.h"

using namespace BPrivate;


BNode::BNode()
	:
	fFd(-1),
	fPath(NULL),
	fCStatus(B_NO_INIT)
{
}


BNode::BNode(const entry_ref* ref)
	:
	BNode()
{
	SetTo(ref);
}


BNode::BNode(const BEntry* entry)
	:
	BNode()
{
	SetTo(entry);
}


BNode::BNode(const char* path)
	:
	BNode()
{
	SetTo(path);
}


BNode::BNode(const BDirectory* dir, const char* path)
	:
	BNode()
{
	SetTo(dir, path);
}


BNode::~BNode()
{
	// Releases only this class's part; a derived class must close its own in its destructor, as
	// virtual calls no longer reach it.
	BNode::_Close();
}


status_t
BNode::InitCheck() const
{
	return fCStatus;
}


status_t
BNode::SetTo(const entry_ref* ref)
{
	// An entry made from a bad ref carries the error.
	BEntry entry(ref);
	return SetTo(&entry);
}


status_t
BNode::SetTo(const BEntry* entry)
{
	if (entry == NULL || entry->_Path() == NULL) {
		Unset();
		return fCStatus = entry == NULL ? B_BAD_VALUE : entry->InitCheck();
	}
	return SetTo(entry->_Path());
}


status_t
BNode::SetTo(const char* path)
{
	if (path == NULL || path[0] == '\0') {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	// path may be this node's own fPath, which _Close() frees.
	std::string copy = path;
	_Close();
	fCStatus = _SetToPath(copy.c_str());
	if (fCStatus != B_OK)
		_Close();
	return fCStatus;
}


status_t
BNode::SetTo(const BDirectory* dir, const char* path)
{
	if (path == NULL) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	if (path[0] == '/')
		return SetTo(path);
	if (dir == NULL || dir->_Path() == NULL) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	return SetTo(JoinPath(dir->_Path(), path).c_str());
}


void
BNode::Unset()
{
	_Close();
	fCStatus = B_NO_INIT;
}


status_t
BNode::_SetToPath(const char* path)
{
	return OpenResolved(path, O_RDONLY, &fFd, &fPath);
}


void
BNode::_Close()
{
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	free(fPath);
	fPath = NULL;
}
