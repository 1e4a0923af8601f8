/*
 * An open node with its path and status, where a derived class changes how opening and closing
 * work by overriding the two protected virtuals and not SetTo(), which is not virtual.
 */
#ifndef _NODE_H
#define _NODE_H

#include <SupportDefs.h>

class BDirectory;
class BEntry;
struct entry_ref;

class BNode {
public:
							BNode();
							BNode(const entry_ref* ref);
							BNode(const BEntry* entry);
							BNode(const char* path);
							BNode(const BDirectory* dir, const char* path);
	virtual					~BNode();

			status_t		InitCheck() const;

			status_t		SetTo(const entry_ref* ref);
			status_t		SetTo(const BEntry* entry);
			status_t		SetTo(const char* path);
			status_t		SetTo(const BDirectory* dir, const char* path);
			void			Unset();

protected:
	// Opens path; a folder is opened for listing. Links are followed.
	virtual	status_t		_SetToPath(const char* path);
	virtual	void			_Close();

			// -1 when nothing is open; _Close() tests for that.
			int				fFd;
			char*			fPath;
			status_t		fCStatus;

	friend class BEntry;
	friend class BPath;
};

#endif
