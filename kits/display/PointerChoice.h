#ifndef _KITS_POINTER_CHOICE_H
#define _KITS_POINTER_CHOICE_H

#include <string>

namespace BPrivate {

// What the session tells about who knows where the pointer is.
struct PointerSession {
	std::string		display;			// DISPLAY
	std::string		waylandDisplay;		// WAYLAND_DISPLAY
	std::string		currentDesktop;		// XDG_CURRENT_DESKTOP
	std::string		hyprlandSignature;	// HYPRLAND_INSTANCE_SIGNATURE
	bool			kwinOnBus = false;
	bool			gnomeShellOnBus = false;

	// The environment; the bus is asked only on Wayland, where the
	// environment may not name the desktop.
	static	PointerSession	Current();
};

// The pointer source for a session, and why, for --diagnose.
struct PointerChoice {
	std::string		name;		// x11, kwin, gnome, hyprland or none
	std::string		reason;

	// given: a name from --pointer-source, or "" to choose.
	static	PointerChoice	Choose(const std::string& given,
								const PointerSession& session);
	static	bool			IsName(const std::string& name);
	// For messages: "sway", else "this Wayland desktop".
	static	std::string		DesktopName(const PointerSession& session);
};

}	// namespace BPrivate

#endif
