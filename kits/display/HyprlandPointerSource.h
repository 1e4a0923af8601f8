#ifndef _KITS_HYPRLAND_POINTER_SOURCE_H
#define _KITS_HYPRLAND_POINTER_SOURCE_H

#include "PointerSource.h"

#include <OS.h>

#include <mutex>

namespace BPrivate {

// Hyprland's request socket, asked "cursorpos" on every read: one small
// local round trip, as a question to the X server would be.
class HyprlandPointerSource : public PointerSource {
public:
	// The socket of the session's instance, from HYPRLAND_INSTANCE_SIGNATURE
	// under XDG_RUNTIME_DIR/hypr (older versions: /tmp/hypr); "" with
	// the reason in *error when the environment names none.
	static	std::string		SocketPath(std::string* error);

	explicit				HyprlandPointerSource(const std::string& socketPath,
								const std::string& trouble = "");

	virtual	const char*		Name() const { return "hyprland"; }
	virtual	bool			Read(BPoint* where, uint32* buttons);
	virtual	std::string		Trouble() const;

	// "X, Y" as the socket answers; false for anything else.
	static	bool			ParseAnswer(const std::string& answer,
								BPoint* where);

private:
			bool			_Ask(std::string* answer, std::string* error);

	const	std::string		fPath;
	mutable	std::mutex		fLock;
			std::string		fTrouble;
			bigtime_t		fRetryAt;
};

}	// namespace BPrivate

#endif
