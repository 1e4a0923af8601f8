#ifndef X_WINDOWS_H
#define X_WINDOWS_H

#include <SupportDefs.h>

#include <string>

// The windows of an X server that someone else runs (XWayland), as the
// server places them.
class XWindows {
public:
							XWindows();
							~XWindows();

	// authority: its Xauthority file, or "" when it takes anyone local.
			bool			Open(const std::string& display,
								const std::string& authority);
	// The frame of the first mapped top-level window with this title.
			bool			Find(const char* title, int32* x, int32* y,
								int32* width = NULL, int32* height = NULL);

private:
			void*			fDisplay;
};

#endif
