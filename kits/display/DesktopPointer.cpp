/*
 * Tells where the desktop's pointer is by joining a source chosen for the session with the X
 * server's own view. Open picks and starts the source; Read takes the buttons from X and the
 * position from the source. When the source fails, Read falls back on movement seen by X, then on
 * the last known position, all kept under fLock.
 */
#include "DesktopPointer.h"

#include "GnomePointerSource.h"
#include "HyprlandPointerSource.h"
#include "KWinPointerSource.h"
#include "NoPointerSource.h"
#include "X11PointerSource.h"

#include <cstdio>

namespace BPrivate {

static std::mutex sWantedLock;
static std::string sWanted;

void
DesktopPointer::SetWanted(const std::string& name)
{
	std::lock_guard<std::mutex> held(sWantedLock);
	sWanted = name;
}


std::string
DesktopPointer::Wanted()
{
	std::lock_guard<std::mutex> held(sWantedLock);
	return sWanted;
}


std::unique_ptr<DesktopPointer>
DesktopPointer::Open(XConnection* x)
{
	PointerSession session = PointerSession::Current();
	return Open(x, PointerChoice::Choose(Wanted(), session), session);
}


std::unique_ptr<DesktopPointer>
DesktopPointer::Open(XConnection* x, const PointerChoice& choice,
	const PointerSession& session)
{
	std::unique_ptr<PointerSource> source;
	if (choice.name == "kwin") {
		std::unique_ptr<KWinPointerSource> kwin(new KWinPointerSource);
		kwin->Start();
		source = std::move(kwin);
	} else if (choice.name == "gnome") {
		std::unique_ptr<GnomePointerSource> gnome(new GnomePointerSource);
		gnome->Start();
		source = std::move(gnome);
	} else if (choice.name == "hyprland") {
		std::string error;
		std::string path = HyprlandPointerSource::SocketPath(&error);
		// An unknown socket path does not make Open fail: the source is still made, and is handed
		// the reason as text.
		source.reset(new HyprlandPointerSource(path,
			path.empty() ? "Hyprland's socket is not known: " + error : ""));
	} else if (choice.name == "none") {
		source.reset(new NoPointerSource(PointerChoice::DesktopName(session)
			+ " tells no program where the pointer is"));
	} else
		source.reset(new X11PointerSource(x));
	return std::unique_ptr<DesktopPointer>(
		new DesktopPointer(x, choice, std::move(source)));
}


DesktopPointer::DesktopPointer(XConnection* x, const PointerChoice& choice,
	std::unique_ptr<PointerSource> source)
	:
	fX(x),
	fChoice(choice),
	fSource(std::move(source)),
	fKnown(false),
	fSeenX(false),
	fSaid(false)
{
}


std::string
DesktopPointer::Trouble() const
{
	return fSource->Trouble();
}


bool
DesktopPointer::Read(BPoint* where, uint32* buttons)
{
	BPoint fromX;
	uint32 held = 0;
	bool haveX = fX != nullptr && X11PointerSource(fX).Read(&fromX, &held);
	if (buttons != NULL)
		*buttons = held;
	// With X as the chosen source there is nothing to remember, so the answer is given without
	// fLock or the fallback.
	if (fChoice.name == "x11") {
		if (haveX && where != NULL)
			*where = fromX;
		return haveX;
	}

	std::lock_guard<std::mutex> lock(fLock);
	BPoint at;
	if (fSource->Read(&at, NULL)) {
		fLast = at;
		fKnown = true;
	} else {
		std::string trouble = fSource->Trouble();
		// Said once per object, even if the source recovers and fails again. A failure without a
		// reason does not use up the one warning.
		if (!trouble.empty() && !fSaid) {
			fprintf(stderr,
				"orphix: warning: %s; what follows the pointer "
				"stays where it was last seen\n",
				trouble.c_str());
			fSaid = true;
		}
		// Where the X server saw the pointer move, over our own windows.
		if (haveX && (!fSeenX || fromX != fLastX)) {
			// Only a changed X position counts. An unchanged one may be older than what the source
			// last told, and would pull the pointer back.
			fLast = fromX;
			fKnown = true;
		}
	}
	if (haveX) {
		// Noted even when the source answered, so that a later failure compares with the newest X
		// position and not with one from long before.
		fLastX = fromX;
		fSeenX = true;
	}
	if (!fKnown)
		return false;
	if (where != NULL)
		*where = fLast;
	return true;
}

}	// namespace BPrivate
