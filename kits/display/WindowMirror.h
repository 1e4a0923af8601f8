#ifndef _KITS_WINDOW_MIRROR_H
#define _KITS_WINDOW_MIRROR_H

#include <Messenger.h>
#include <Rect.h>
#include <WindowDefs.h>

#include <atomic>
#include <string>
#include <vector>

struct SDL_Window;

namespace BPrivate {

class DisplayWindow;

// One window of the kits as the desktop shows it: what its thread left
// last (its state and newest pixels) and what the desktop window shows of
// it now. Each group of fields names the lock that guards it (see
// MirrorStore).
struct WindowMirror {
	// Areas of a window kept apart before they merge into one.
	static constexpr size_t kMostDamage = 8;

	// A key only, but for what the window is told under its own lock.
	DisplayWindow*		window;
	BMessenger			messenger;

	// Left by the window's thread, under the store's lock.
	BRect				frame;
	window_look			look = B_TITLED_WINDOW_LOOK;
	window_feel			feel = B_NORMAL_WINDOW_FEEL;
	uint32				flags = 0;
	// The window's size limits (DisplayWindow::GetSizeLimits).
	float				limits[4] = {0, 0, 0, 0};
	std::string			title;
	bool				visible = false;
	bool				changed = true;
	std::vector<uint32>	pixels;
	int32				width = 0;
	int32				height = 0;
	// What changed in pixels since a present took it.
	std::vector<BRect>	damage;
	bool				fresh = false;
	bigtime_t			flushedAt = 0;

	// Under the present lock. The frame as a present last took it.
	std::vector<uint32>	frameBits;
	int32				frameWidth = 0;
	int32				frameHeight = 0;
	// What the desktop window does not show yet, in frameBits.
	std::vector<BRect>	frameDamage;
	bigtime_t			frameFlushedAt = 0;

	// Under the present lock, and changed by the main thread alone, where
	// SDL is called: the desktop window (x to h in the kits' units).
	SDL_Window*			sdl = nullptr;
	uint32				id = 0;
	unsigned long		xid = 0;
	// xid for threads that do not hold the present lock.
	std::atomic<unsigned long> xidShown{0};
	// Placed by the window manager rather than only by us.
	bool				managed = true;
	bool				shownNow = false;
	int					x = 0;
	int					y = 0;
	int					w = 0;
	int					h = 0;
	std::string			titleWanted;
	std::string			titleNow;
	BRect				frameWanted;
	float				limitsWanted[4] = {0, 0, 0, 0};
	// The smallest and largest size the user may give it, as SDL has them.
	int					sizeLimitsNow[4] = {0, 0, 0, 0};
	bool				visibleWanted = false;
	// Put through the X connection rather than SDL's surface.
	bool				direct = false;

	// With the present lock held.
			void		DamageAll();
	// Whether there is anything to show, and where it may go: the frame
	// clipped to the window as it is now.
			bool		HasFrameToShow() const;
			BRect		ShownArea() const;
	// When the frame just shown was flushed, 0 when it was shown already.
			bigtime_t	TakeFlushedAt();
	// With both locks held: the newest pixels are shown as they are, no
	// round through the main thread needed.
			bool		TakesPixelsDirectly() const;
	// With both locks held: what the window left goes into the frame, only
	// the changed areas unless the size changed.
			void		TakeFresh();
};

}	// namespace BPrivate

#endif
