#ifndef _KITS_KWIN_POINTER_SOURCE_H
#define _KITS_KWIN_POINTER_SOURCE_H

#include "PointerSource.h"
#include "SessionBusLink.h"

#include <memory>

namespace BPrivate {

// KDE Plasma's compositor tells a script of ours where the pointer is,
// and the script calls us on the session bus, only while it moves: so a
// resting pointer costs nothing. The script lives while this does.
class KWinPointerSource : public PointerSource {
public:
							KWinPointerSource();
	virtual					~KWinPointerSource();

	// Loads and starts the script; false with Trouble() set.
			bool			Start();

	virtual	const char*		Name() const { return "kwin"; }
	virtual	bool			Read(BPoint* where, uint32* buttons);
	virtual	std::string		Trouble() const;

	// The script that calls service (a unique bus name) back.
	static	std::string		ScriptFor(const std::string& service);

	static	const char* const kPath;
	static	const char* const kInterface;
	static	const char* const kPluginName;

	// What the bus thread shares with the readers.
	struct State;

private:
			bool			_Fail(const std::string& why);
			std::string		_WriteScript(const std::string& text);
			bool			_Call(const char* method, void* parameters,
								const char* replyType, void** reply,
								std::string* error);

			SessionBusLink	fBus;
			std::shared_ptr<State> fState;
			unsigned int	fFilter;
			std::string		fFolder;
			std::string		fScript;
			bool			fLoaded;
};

}	// namespace BPrivate

#endif
