#ifndef HEADLESS_GNOME_H
#define HEADLESS_GNOME_H

#include "HeadlessCompositor.h"

#include <map>
#include <string>
#include <sys/types.h>

typedef struct _GDBusConnection GDBusConnection;

// GNOME Shell as a headless Wayland compositor with XWayland, with the
// extensions of a folder installed for its user, and a system bus of its
// own (its login manager code wants one).
class HeadlessGnome : public HeadlessCompositor {
public:
							HeadlessGnome();
							~HeadlessGnome();

	static	bool			Installed();
	// extensions: a folder of extension folders, copied in before the
	// shell starts (a shell sees only those it found at its start).
			bool			Start(int width, int height,
								const std::string& busAddress,
								const std::string& extensions,
								std::string* error);
			std::map<std::string, std::string> Environment() const;

	// The shell's own view of its extensions: their state (1 enabled,
	// 4 out of date, 6 found but not enabled), or -1.
			int				ExtensionState(const std::string& uuid);
			bool			EnableExtension(const std::string& uuid);
	// Through mutter's remote desktop interface, which moves the pointer
	// by steps only: each step told, then checked with the shell.
			bool			MovePointer(int x, int y, std::string* error);

private:
			bool			_ShellPointer(int* x, int* y);

			std::string		fDisplay;
			std::string		fAuthority;
			std::string		fWayland;
			std::string		fBus;
			pid_t			fSystemBus;
			pid_t			fShell;
			GDBusConnection* fConnection;
			std::string		fRemote;
};

#endif
