#ifndef X_SCREEN_H
#define X_SCREEN_H

#include <SupportDefs.h>

#include <string>
#include <vector>

// A private X server for one test, and what a test reads of it.
class XScreen {
public:
							XScreen();
							~XScreen();

	// Starts Xvfb on a free display number. False with the reason.
			bool			Start(int32 width, int32 height, std::string* error);
			void			Stop();
	// Gone at once, as a crashed server is.
			void			Kill();
			const std::string& Name() const { return fName; }

	// The root window, 0xAARRGGBB, row by row.
			bool			Capture(std::vector<uint32>* pixels);
			int32			Width() const { return fWidth; }
			int32			Height() const { return fHeight; }

	// The frame of the first mapped top-level window with this title ("*x":
	// one whose title ends in x).
			bool			FindWindow(const char* title, int32* x, int32* y,
								int32* width, int32* height);
	// The same on any open Xlib display (one this class did not start).
	static	bool			FindWindowOn(void* display, const char* title,
								int32* x, int32* y, int32* width = NULL,
								int32* height = NULL);

	// Replaces the desktop's resources (as a session's settings daemon
	// would), read by programs that connect afterwards.
			bool			SetResources(const std::string& resources);

	static	bool			HaveXvfb();

private:
			pid_t			fServer;
			std::string		fName;
			void*			fDisplay;
			int32			fWidth;
			int32			fHeight;
};

#endif
