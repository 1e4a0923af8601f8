#ifndef KWIN_FAKE_POINTER_H
#define KWIN_FAKE_POINTER_H

#include <string>

struct wl_display;
struct wl_registry;
struct org_kde_kwin_fake_input;

// KWin's own input protocol for programs that drive the pointer: one
// device, kept for all the moves of a test.
class KWinFakePointer {
public:
							KWinFakePointer();
							~KWinFakePointer();

	// socket: the compositor's WAYLAND_DISPLAY (a path or a name).
			bool			Open(const std::string& socket, std::string* error);
	// To this place of the screen; true once KWin has taken it.
			bool			MoveTo(int x, int y);

private:
	static	void			_Global(void* data, wl_registry* registry,
								unsigned int name, const char* interface,
								unsigned int version);
	static	void			_GlobalRemoved(void*, wl_registry*, unsigned int);

			wl_display*		fDisplay;
			wl_registry*	fRegistry;
			org_kde_kwin_fake_input* fInput;
};

#endif
