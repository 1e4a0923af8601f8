#ifndef _KITS_DISPLAY_H
#define _KITS_DISPLAY_H

#include <ApplicationScreen.h>
#include <DesktopService.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BMessage;
class BWindow;

namespace BPrivate {

class DisplayBackend;
class DisplayWindow;
struct KeyStroke;

// The screen: every window's frame and order (floating feels above normal
// windows), the pointer and its buttons, and the composed picture.
class Display : public ApplicationScreen {
public:
	static	Display&		Default();

	// Where no window is, 0xAARRGGBB; ui_color(B_DESKTOP_COLOR) too.
	static	constexpr uint32 kDesktopColor = 0xff336698;

	// Headless (the virtual screen) unless a backend is installed.
			void			SetBackend(std::unique_ptr<DisplayBackend> backend);
			DisplayBackend*	Backend() const;
			void			SetScreenSize(int32 width, int32 height);
			BRect			ScreenFrame() const;

	// Windows, in creation order; and their stacking, back to front.
			int32			CountWindows() const;
			BWindow*		WindowAt(int32 index) const;
			std::vector<BWindow*> WindowsBackToFront() const;
	virtual	int32			CountApplicationWindows() const;
	virtual	BWindow*		ApplicationWindowAt(int32 index) const;
	virtual	DesktopService*	Desktop() const;

	// The pointer. Moves and button changes go as mouse messages to the
	// window under the pointer (to the one that had the press while a
	// button is held).
			BPoint			PointerPosition() const;
			uint32			PointerButtons() const;
	// Both at once: one question to the display server instead of two.
			void			GetPointer(BPoint* where, uint32* buttons) const;
			void			MovePointer(BPoint where);
			void			PressButtons(uint32 buttons);
			void			ReleaseButtons(uint32 buttons);
			void			Click(BPoint where);
	// A key typed: down and up to the active window, the last one clicked
	// that takes the focus, else the front one that does.
			void			TypeKey(const KeyStroke& stroke);
			BWindow*		ActiveWindow() const;
	// Files dropped at a screen point: B_SIMPLE_DATA with their "refs" to
	// the window there. B_BAD_VALUE when no window is there.
			status_t		DropFiles(BPoint where,
								const std::vector<std::string>& paths);
	// The message a drop delivers; B_ENTRY_NOT_FOUND for a path that
	// cannot be referred to.
	static	status_t		MakeDropMessage(BPoint where,
								const std::vector<std::string>& paths,
								BMessage* message);
	// The wheel turned by notches (positive: down, right); told to the
	// window under the pointer, held button or not.
			void			TurnWheel(float deltaX, float deltaY);
	// Waits until every window has handled what was sent to it, including
	// windows that opened meanwhile.
			void			WaitIdle();

	// Frames flushed between these are shown together: the desktop hears
	// of them once, at the release. Pairs may nest.
			void			HoldPresents();
			void			ReleasePresents();

	// The composed screen, 0xAARRGGBB, ScreenFrame's size.
			void			Compose(std::vector<uint32>& pixels, int32* width,
								int32* height) const;
	// The same for one caller that keeps pixels between calls (a
	// recording): only what changed since its last call is composed again,
	// and those screen rectangles are put in changed (the whole screen the
	// first time or when pixels do not fit).
			void			ComposeChanges(std::vector<uint32>& pixels,
								int32* width, int32* height,
								std::vector<BRect>* changed);
	// Pictures of the screen, each pixel as a block of this many (1 to 4).
			void			SetPictureScale(int32 scale);
			int32			PictureScale() const;
			status_t		WriteScreenshot(const char* path) const;

	// Hears every flush on the flushing thread, which holds the window's
	// lock, with the display's lock held: it copies what it needs and
	// never calls the display back. damage as for _WindowFlushed, the
	// whole window when its size changed. An empty one stops it.
	using FlushWatcher = std::function<void(BWindow* window,
		const uint32* bits, int32 width, int32 height, BRect damage)>;
			void			SetFlushWatcher(FlushWatcher watcher);

	// How the desktop names the window ("x11:1e00004"), for dialogs of
	// other programs to stand over it; empty when it has no such name.
			std::string		WindowHandle(BWindow* window) const;

	// Hears of every first press of a button, outside the display's lock:
	// the window that gets it (NULL for none) and where it is on the
	// screen. Open menus close by it when the press is not theirs.
	using PressWatcher = std::function<void(BWindow* target, BPoint where)>;
			void			SetPressWatcher(PressWatcher watcher);

	// Called by the windows.
			void			_AddWindow(DisplayWindow* window);
			void			_RemoveWindow(DisplayWindow* window);
			void			_WindowChanged(DisplayWindow* window);
	// damage: the pixels drawn since the last flush (all of them when the
	// size changed), inclusive; invalid when nothing was drawn.
			void			_WindowFlushed(DisplayWindow* window,
								const uint32* bits, int32 width, int32 height,
								BRect damage);
	// A window shows every message to the display before dispatching it;
	// true for WaitIdle's own, which needs nothing more. It reports the
	// end of every other one, which WaitIdle counts: what a message sent
	// on may reach a window that has already answered.
			bool			_MessageHandled(DisplayWindow* window,
								const BMessage* message);
			void			_MessageFinished();

	// Called by the backends: the stacking, back to front.
			std::vector<DisplayWindow*> _Stacking() const;

private:
							Display();
	struct Surface;
	struct Impl;
			std::unique_ptr<Impl> fImpl;
};

// Where the display shows its windows. The headless backend keeps nothing
// of its own; a desktop backend mirrors each window on the real screen.
// Called with the display's lock held, on whichever thread changed the
// window: a backend copies what it needs and never calls the display back.
// A desktop backend is served on the main thread by BApplication::Run (see
// DesktopService); install it before Run.
class DisplayBackend : public DesktopService {
public:
	virtual					~DisplayBackend();
	virtual	void			WindowAdded(DisplayWindow* window) = 0;
	virtual	void			WindowRemoved(DisplayWindow* window) = 0;
	virtual	void			WindowChanged(DisplayWindow* window) = 0;
	virtual	void			WindowFlushed(DisplayWindow* window,
								const uint32* bits, int32 width,
								int32 height) = 0;
	// Only damage (window pixels, inclusive) differs from the last frame
	// of the same size; by default the whole frame goes to WindowFlushed.
	virtual	void			WindowDamaged(DisplayWindow* window,
								const uint32* bits, int32 width, int32 height,
								BRect damage);
	// Between a hold and its release flushes need not be shown yet.
	virtual	void			HoldPresents(bool hold);
	// Reads the desktop pointer; false leaves the display's own.
	virtual	bool			QueryPointer(BPoint* where, uint32* buttons) = 0;
	// The desktop's name for the window; empty by default.
	virtual	std::string		WindowHandle(DisplayWindow* window) const;
};

}	// namespace BPrivate

#endif
