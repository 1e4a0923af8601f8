/*
 * A folder kept open as a BNode with a directory stream on top, where the protected overrides let
 * the inherited opening code create and close the stream.
 */
#ifndef _DIRECTORY_H
#define _DIRECTORY_H

#include <Node.h>
#include <StorageDefs.h>

#include <dirent.h>

class BEntry;
struct entry_ref;

class BDirectory : public BNode {
public:
							BDirectory();
							BDirectory(const BDirectory& dir);
							BDirectory(const entry_ref* ref);
							BDirectory(const BEntry* entry);
							BDirectory(const char* path);
							BDirectory(const BDirectory* dir, const char* path);
	virtual					~BDirectory();

			status_t		SetTo(const entry_ref* ref);
			status_t		SetTo(const BEntry* entry);
			status_t		SetTo(const char* path);
			status_t		SetTo(const BDirectory* dir, const char* path);

			status_t		GetEntry(BEntry* entry) const;
			// nodeFlags limits the answer to the given kinds of node; a link is judged as a link,
			// not by its target.
			bool			Contains(const char* path,
								int32 nodeFlags = B_ANY_NODE) const;

	// Entries in the order the file system gives them, "." and ".." left out.
	virtual	status_t		GetNextEntry(BEntry* entry, bool traverse = false);
	virtual	status_t		GetNextRef(entry_ref* ref);
	virtual	status_t		Rewind();
	virtual	int32			CountEntries();

			BDirectory&		operator=(const BDirectory& dir);

	// Layer's own: the absolute path of the folder, or NULL.
			const char*		_Path() const { return fPath; }

protected:
	virtual	status_t		_SetToPath(const char* path);
	virtual	void			_Close();

private:
			// Owns the descriptor that fFd repeats; NULL whenever no folder is open.
			DIR*			fDir;
};

#endif
