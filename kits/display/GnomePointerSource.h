#ifndef _KITS_GNOME_POINTER_SOURCE_H
#define _KITS_GNOME_POINTER_SOURCE_H

#include "PointerSource.h"
#include "SessionBusLink.h"

#include <OS.h>

#include <mutex>

namespace BPrivate {

// GNOME Shell, through an extension of ours that answers where the
// pointer is on the shell's own bus connection. Asked on every read, as
// the X server would be.
class GnomePointerSource : public PointerSource {
public:
							GnomePointerSource();

	// Asks once; false with Trouble() set (the extension is not there:
	// how to enable it).
			bool			Start();

	virtual	const char*		Name() const { return "gnome"; }
	virtual	bool			Read(BPoint* where, uint32* buttons);
	virtual	std::string		Trouble() const;

	// The extension's build for a shell version ("43.9", "46.2").
	static	const char*		ExtensionFor(const std::string& shellVersion);
	static	const char* const kPath;
	static	const char* const kInterface;

private:
			bool			_Ask(BPoint* where);

			SessionBusLink	fBus;
	mutable	std::mutex		fLock;
			std::string		fTrouble;
			std::string		fHowToEnable;
			bigtime_t		fRetryAt;
};

}	// namespace BPrivate

#endif
