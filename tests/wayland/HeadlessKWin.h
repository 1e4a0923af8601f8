#ifndef HEADLESS_KWIN_H
#define HEADLESS_KWIN_H

#include "HeadlessCompositor.h"

#include <map>
#include <string>
#include <sys/types.h>

// KWin on its virtual backend with XWayland, on a session bus the test
// gives it.
class HeadlessKWin : public HeadlessCompositor {
public:
							HeadlessKWin();
							~HeadlessKWin();

	static	bool			Installed();
	// False with the reason (and KWin's log) in *error.
			bool			Start(int width, int height,
								const std::string& busAddress,
								std::string* error);
	// What KWin gives the programs it starts.
			std::map<std::string, std::string> Environment() const;
			const std::string& WaylandSocket() const { return fWayland; }

private:
			std::string		fDisplay;
			std::string		fWayland;
			std::string		fBus;
			pid_t			fKWin;
};

#endif
