#ifndef _KITS_DESKTOP_POINTER_H
#define _KITS_DESKTOP_POINTER_H

#include "PointerChoice.h"
#include "PointerSource.h"

#include <memory>
#include <mutex>

namespace BPrivate {

class XConnection;

// The desktop's pointer as the windows see it: from the source chosen for
// the session, the buttons from the X server the windows are on. When the
// source cannot tell, one line says why, and the pointer stays where it
// was last known (the X server still sees it over our own windows).
class DesktopPointer {
public:
	// The source --pointer-source names; "" chooses from the session.
	static	void			SetWanted(const std::string& name);
	static	std::string		Wanted();

	// x: the X server the windows are on; it must outlive this.
	static	std::unique_ptr<DesktopPointer> Open(XConnection* x);
	static	std::unique_ptr<DesktopPointer> Open(XConnection* x,
								const PointerChoice& choice,
								const PointerSession& session);

			const PointerChoice& Choice() const { return fChoice; }
	// Why the source cannot tell, or "".
			std::string		Trouble() const;
	// Screen pixels; false when nothing is known at all.
			bool			Read(BPoint* where, uint32* buttons);

private:
							DesktopPointer(XConnection* x,
								const PointerChoice& choice,
								std::unique_ptr<PointerSource> source);

			XConnection*	fX;
			PointerChoice	fChoice;
			std::unique_ptr<PointerSource> fSource;
			std::mutex		fLock;
			BPoint			fLast;
			bool			fKnown;
			BPoint			fLastX;
			bool			fSeenX;
			bool			fSaid;
};

}	// namespace BPrivate

#endif
