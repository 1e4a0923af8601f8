#ifndef PREFERENCE_STORE_H
#define PREFERENCE_STORE_H

#include <SupportDefs.h>

#include <atomic>
#include <mutex>
#include <string>

class BMessage;

// One flattened BMessage per name in a settings folder.
class PreferenceStore {
public:
	// Removes what stores of an earlier run that was killed left behind.
							PreferenceStore(const std::string& folder);

	const	std::string&	Folder() const { return fFolder; }

	// Every byte outside [A-Za-z0-9_-] percent-encoded, then ".msg": no
	// name can reach outside the folder or hide as "." or "..".
	static	std::string		FileNameFor(const char* name);
	// $XDG_CONFIG_HOME/orphix, else ~/.config/orphix.
	static	std::string		DefaultFolder();

	// Atomic: written to a temporary file beside it, synced, renamed.
			status_t		Store(const char* name, const BMessage* message);
	// A missing file gives an empty message; a damaged one an empty message
	// and one warning line, the file left as it is.
			status_t		Retrieve(const char* name, BMessage* message);

	// True once a Store has failed: settings were lost.
			bool			StoreFailed() const { return fStoreFailed; }

private:
			status_t		_Store(const char* name, const BMessage* message);
			status_t		_Retrieve(const char* name, BMessage* message);
			std::string		_PathFor(const char* name) const;
			status_t		_MakeFolder() const;
			void			_RemoveLeftovers() const;

			std::string		fFolder;
			std::mutex		fLock;
			std::atomic<bool> fStoreFailed;
};

#endif
