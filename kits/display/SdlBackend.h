#ifndef _KITS_SDL_BACKEND_H
#define _KITS_SDL_BACKEND_H

#include "MirrorStore.h"

#include <Display.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SDL_DropEvent;
struct SDL_KeyboardEvent;
struct SDL_Rect;
struct SDL_Surface;
struct SDL_TextInputEvent;
struct SDL_WindowEvent;
union SDL_Event;

namespace BPrivate {

class FrameLatencyLog;
class XDesktop;
class XPresenter;

// The desktop: every window mirrored by a real window through SDL. The
// window threads leave their changes and frames in the mirror store; the
// main thread, in Serve(), makes every SDL call, shows what they left and
// reads the desktop's events. On X a window's thread puts its own flush up
// through the XPresenter when nothing but pixels of windows already shown
// changed, so that frames need not wake the main thread.
// On a dense screen each pixel of the kits is shown as a block of scale x
// scale screen pixels; the kits see only their own units.
//
// Locking: as MirrorStore says. The main thread holds the store's present
// lock for its whole serve; what it keeps from serve to serve (the live
// windows, the drop under way, the scratch lists) is its own.
// fHandlerLock guards the two handlers and is innermost, held only to copy
// one; a handler runs with none of our locks held but, when a present or
// a serve found what it tells, the present lock.
class SdlBackend : public DisplayBackend {
public:
	// On the main thread. Null, with one line in *error, without a desktop.
	// A scale below 1 takes the desktop's own.
	static	std::unique_ptr<SdlBackend> Create(int32 scale, std::string* error);
	// On the main thread too: closes the windows that are left.
	virtual					~SdlBackend();

	// Called on the main thread when the desktop asks the program to end
	// (a termination signal, the last window closed).
			void			SetQuitHandler(std::function<void()> handler);
	// Called once, on whichever thread found it, when the display server
	// has gone away; the desktop shows nothing more from then on, and the
	// program is to end (see XConnection::WhenServerLost).
			void			SetLostHandler(std::function<void()> handler);

	virtual	void			WindowAdded(DisplayWindow* window);
	virtual	void			WindowRemoved(DisplayWindow* window);
	virtual	void			WindowChanged(DisplayWindow* window);
	virtual	void			WindowFlushed(DisplayWindow* window,
								const uint32* bits, int32 width, int32 height);
	virtual	void			WindowDamaged(DisplayWindow* window,
								const uint32* bits, int32 width, int32 height,
								BRect damage);
	virtual	void			HoldPresents(bool hold);
	virtual	bool			QueryPointer(BPoint* where, uint32* buttons);
	virtual	std::string		WindowHandle(DisplayWindow* window) const;

	virtual	bigtime_t		ServeInterval() const;
	virtual	void			SetWake(std::function<void()> wake);
	virtual	void			Serve();

private:
							SdlBackend();
			void			_ServerLost();
			bool			_Lost() const;
	// Events the main thread has already read but not yet handled.
			bool			_EventsLeft() const;
	// After pixels change: put them up here and now when only pixels
	// changed, else wake the main thread for it.
			void			_Show();
	// Tells the latency log when what was uploaded went.
			void			_FinishUploads();
			void			_Apply(WindowMirror& mirror);
	// False when the window is not to be on the desktop yet (or cannot).
			bool			_CreateWindow(WindowMirror& mirror, int x, int y,
								int w, int h);
			void			_ApplySizeLimits(WindowMirror& mirror, int w,
								int h);
			void			_Present(WindowMirror& mirror);
	// Puts a rectangle of the frame (the window's own pixels) on the
	// locked surface, enlarged to the scale.
			void			_Blit(const WindowMirror& mirror,
								SDL_Surface* surface, int x, int y, int width,
								int height);
	// The one place where screen pixels and the kits' units meet.
			int				_ToScreen(int kits) const { return kits * fScale; }
			int				_ToKits(int screen) const;
			void			_Destroy(WindowMirror& mirror);
			void			_Restack();
	// Each event the desktop sent since the last serve, in its order.
			void			_HandleEvents();
			void			_HandlePointer(const SDL_Event& event);
			void			_HandleWindowEvent(const SDL_WindowEvent& event);
	// What the window manager or the user did to a window, told to it.
			void			_FollowResize(WindowMirror& mirror, int width,
								int height);
			void			_FollowMove(WindowMirror& mirror, int x, int y);
			void			_HandleKey(const SDL_KeyboardEvent& event);
			void			_HandleText(const SDL_TextInputEvent& event);
			void			_HandleDrop(const SDL_DropEvent& event);
			void			_HandleQuit();
			void			_CallHandler(const std::function<void()>& slot);
			void			_DeliverDrop();
			WindowMirror*	_MirrorOf(uint32 windowID);
			bool			_ScreenPoint(uint32 windowID, int32 x, int32 y,
								BPoint* where);

			MirrorStore		fStore;
			std::mutex		fHandlerLock;
			std::function<void()> fQuitHandler;
			std::function<void()> fLostHandler;

	// Fixed once created.
			int32			fScale;
			std::unique_ptr<XDesktop> fX;	// null off X
			std::unique_ptr<FrameLatencyLog> fLatencyLog;	// null unless asked
			std::unique_ptr<XPresenter> fPresenter;	// null off X

	// The main thread's, from serve to serve.
			MirrorStore::Mirrors fLive;
			std::vector<uint32> fEnlarged;
			bool			fRestack;
			std::vector<std::string> fDropped;
			uint32			fDropWindow = 0;
			// Uploaded frames since the last finish, for the log alone.
			std::vector<bigtime_t> fUploadedAt;
			// Kept from serve to serve, not to allocate in each.
			MirrorStore::Mirrors fServeGone;
			MirrorStore::Mirrors fServeTouched;
			std::vector<BRect> fServeAreas;
			std::vector<SDL_Rect> fServeRects;
};

}	// namespace BPrivate

#endif
