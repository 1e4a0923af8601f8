#ifndef PLAYER_ON_DESKTOP_H
#define PLAYER_ON_DESKTOP_H

#include "Polling.h"
#include "XWindows.h"

#include <SupportDefs.h>

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// The built player with the floating add-on on some desktop, its windows
// read back through the desktop's X server.
class PlayerOnDesktop {
public:
	static	const int32		kOffsetX = 14;
	static	const int32		kOffsetY = 23;

							PlayerOnDesktop();
							~PlayerOnDesktop();

	// environment: what the desktop gives its programs (DISPLAY, ...).
	// False with the reason in *error once the box has not shown.
			bool			Start(const std::map<std::string, std::string>&
									environment,
								const std::vector<std::string>& options,
								std::string* error);
	// Ends it as the desktop would (SIGTERM); its exit status.
			int				Stop();
			std::string		Log() const;
			const std::string& Folder() const { return fFolder; }

	// Where the box is now.
			bool			Box(int32* x, int32* y);
	// Waits for the box at the pointer + (14, 23).
			bool			WaitBoxAt(int32 pointerX, int32 pointerY,
								std::string* seen, int milliseconds = 8000);

private:
			std::string		fFolder;
			pid_t			fPlayer;
			XWindows		fWindows;
};

#endif
