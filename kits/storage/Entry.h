/*
 * Names an entry either by folder numbers and leaf name, in a struct that owns its name, or by
 * absolute path, in a class that also remembers how its last setting went. GetRef() turns the
 * second form into the first, and SetTo(ref) turns it back. Neither keeps the entry open, so it
 * may vanish or change while it is named.
 */
#ifndef _ENTRY_H
#define _ENTRY_H

#include <SupportDefs.h>
#include <StorageDefs.h>

class BDirectory;
class BPath;

// A reference to an entry by its folder and name.
struct entry_ref {
	entry_ref();
	entry_ref(dev_t device, ino_t directory, const char* name);
	entry_ref(const entry_ref& other);
	~entry_ref();

	// Stores a copy and frees the old name; NULL leaves the ref without one.
	status_t set_name(const char* name);

	bool operator==(const entry_ref& other) const;
	bool operator!=(const entry_ref& other) const;
	entry_ref& operator=(const entry_ref& other);

	dev_t device;
	ino_t directory;
	char* name;
};

// Leaves *ref untouched when it fails.
status_t get_ref_for_path(const char* path, entry_ref* ref);

class BEntry {
public:
							BEntry();
							BEntry(const BDirectory* dir, const char* path,
								bool traverse = false);
							BEntry(const entry_ref* ref, bool traverse = false);
							BEntry(const char* path, bool traverse = false);
							BEntry(const BEntry& entry);
	virtual					~BEntry();

			status_t		InitCheck() const;
			bool			Exists() const;

			status_t		SetTo(const BDirectory* dir, const char* path,
								bool traverse = false);
			status_t		SetTo(const entry_ref* ref, bool traverse = false);
			status_t		SetTo(const char* path, bool traverse = false);
			void			Unset();

			status_t		GetRef(entry_ref* ref) const;
			status_t		GetPath(BPath* path) const;
			status_t		GetParent(BEntry* entry) const;
			status_t		GetParent(BDirectory* dir) const;
			status_t		GetName(char* buffer) const;

			bool			IsFile() const;
			bool			IsDirectory() const;
			bool			IsSymLink() const;

			BEntry&			operator=(const BEntry& item);
			bool			operator==(const BEntry& item) const;
			bool			operator!=(const BEntry& item) const;

	// Layer's own: the absolute path of the entry, or NULL when unset.
			const char*		_Path() const;

private:
			status_t		_SetToPath(const char* path, bool traverse);

			// Owned; allocated by strdup() and released with free().
			char*			fPath;
			status_t		fCStatus;
};

#endif
