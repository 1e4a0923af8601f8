/*
 * An absolute path held as a string, together with the status of the last attempt to set it.
 */
#ifndef _PATH_H
#define _PATH_H

#include <SupportDefs.h>
#include <StorageDefs.h>

class BDirectory;
class BEntry;
struct entry_ref;

class BPath {
public:
							BPath();
							BPath(const BPath& path);
							BPath(const entry_ref* ref);
							BPath(const BEntry* entry);
							BPath(const char* dir, const char* leaf = NULL,
								bool normalize = false);
							BPath(const BDirectory* dir, const char* leaf = NULL,
								bool normalize = false);
	virtual					~BPath();

			status_t		InitCheck() const;

			status_t		SetTo(const entry_ref* ref);
			status_t		SetTo(const BEntry* entry);
			/* A relative path is taken from the current directory; normalize also resolves links. */
			status_t		SetTo(const char* path, const char* leaf = NULL,
								bool normalize = false);
			status_t		SetTo(const BDirectory* dir, const char* leaf = NULL,
								bool normalize = false);
			void			Unset();

			status_t		Append(const char* path, bool normalize = false);

			/* NULL when unset; the pointer is good only until the path changes. */
			const char*		Path() const;
			const char*		Leaf() const;
			status_t		GetParent(BPath* path) const;

			BPath&			operator=(const BPath& item);
			BPath&			operator=(const char* path);
			bool			operator==(const BPath& item) const;
			bool			operator==(const char* path) const;
			bool			operator!=(const BPath& item) const;
			bool			operator!=(const char* path) const;

private:
			/* Comes from strdup(), so it must be released with free(), not delete. */
			char*			fName;
			status_t		fCStatus;
};

#endif
