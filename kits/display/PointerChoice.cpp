/*
 * Decides which pointer source suits the session, from a snapshot of the environment and, if
 * needed, the session bus. Current gathers the facts and Choose turns them into a name and a
 * reason without looking anything up itself, so the same snapshot gives the same answer. The first
 * matching rule wins.
 */
#include "PointerChoice.h"

#include "SessionBusLink.h"

#include <cstdlib>
#include <sstream>

namespace BPrivate {

// An unset variable and an empty one look the same to the callers.
static std::string
environment(const char* name)
{
	const char* value = getenv(name);
	return value != NULL ? value : "";
}


// XDG_CURRENT_DESKTOP is a colon-separated list ("ubuntu:GNOME").
static bool
names_desktop(const std::string& list, const char* wanted)
{
	std::istringstream in(list);
	std::string entry;
	while (std::getline(in, entry, ':')) {
		// Whole entries are compared, case included: "ubuntu:GNOME" matches "GNOME", but
		// "GNOME-Classic" does not.
		if (entry == wanted)
			return true;
	}
	return false;
}


PointerSession
PointerSession::Current()
{
	PointerSession session;
	session.display = environment("DISPLAY");
	session.waylandDisplay = environment("WAYLAND_DISPLAY");
	session.currentDesktop = environment("XDG_CURRENT_DESKTOP");
	session.hyprlandSignature = environment("HYPRLAND_INSTANCE_SIGNATURE");
	// The bus only where the environment leaves it open.
	bool named = names_desktop(session.currentDesktop, "KDE")
		|| names_desktop(session.currentDesktop, "GNOME")
		|| names_desktop(session.currentDesktop, "Hyprland")
		|| !session.hyprlandSignature.empty();
	// If the bus cannot be opened, both flags stay false and Choose ends at "none".
	if (!session.waylandDisplay.empty() && !named) {
		SessionBusLink bus;
		if (bus.Open(NULL)) {
			session.kwinOnBus = bus.HasOwner("org.kde.KWin");
			session.gnomeShellOnBus = bus.HasOwner("org.gnome.Shell");
		}
	}
	return session;
}


bool
PointerChoice::IsName(const std::string& name)
{
	return name == "x11" || name == "kwin" || name == "gnome"
		|| name == "hyprland" || name == "none";
}


std::string
PointerChoice::DesktopName(const PointerSession& session)
{
	if (session.currentDesktop.empty())
		return "this Wayland desktop";
	return session.currentDesktop;
}


PointerChoice
PointerChoice::Choose(const std::string& given, const PointerSession& session)
{
	// A given name overrides detection and is taken as it stands, without a call to IsName.
	if (!given.empty())
		return {given, "given with --pointer-source"};
	// This must precede the desktop tests: GNOME or KDE on X11 names itself too, yet needs "x11".
	if (session.waylandDisplay.empty())
		return {"x11", "an X11 session (WAYLAND_DISPLAY is not set)"};
	// What the desktop says of itself first; the bus tells the rest.
	const std::string& desktop = session.currentDesktop;
	if (names_desktop(desktop, "KDE"))
		return {"kwin", "XDG_CURRENT_DESKTOP is " + desktop};
	if (names_desktop(desktop, "GNOME"))
		return {"gnome", "XDG_CURRENT_DESKTOP is " + desktop};
	if (names_desktop(desktop, "Hyprland"))
		return {"hyprland", "XDG_CURRENT_DESKTOP is " + desktop};
	// Catches a Hyprland session whose desktop list does not name it.
	if (!session.hyprlandSignature.empty())
		return {"hyprland", "HYPRLAND_INSTANCE_SIGNATURE is set"};
	if (session.kwinOnBus)
		return {"kwin", "KWin is on the session bus"};
	if (session.gnomeShellOnBus)
		return {"gnome", "GNOME Shell is on the session bus"};
	return {"none",
		"no way to read the pointer is known on " + DesktopName(session)};
}

}	// namespace BPrivate
