#ifndef HEADLESS_SWAY_H
#define HEADLESS_SWAY_H

#include "HeadlessCompositor.h"

#include <map>
#include <string>
#include <sys/types.h>

// sway on its headless backend with XWayland, for one test. sway refuses
// to run as root: under root it runs as nobody, in a folder of its own.
class HeadlessSway : public HeadlessCompositor {
public:
							HeadlessSway();
							~HeadlessSway();

	static	bool			Installed();
	// False with the reason (and sway's log) in *error.
			bool			Start(int width, int height, std::string* error);
	// What sway gives the programs it starts.
			std::map<std::string, std::string> Environment() const;
	// Through sway's own command for the seat's cursor.
			bool			MovePointer(int x, int y);

private:
			bool			_Command(const std::string& command);

			std::string		fRuntime;
			std::string		fDisplay;
			std::string		fWayland;
			std::string		fSocket;
			pid_t			fSway;
};

#endif
