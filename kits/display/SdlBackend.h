#ifndef _KITS_SDL_BACKEND_H
#define _KITS_SDL_BACKEND_H

#include <Display.h>
#include <InterfaceDefs.h>
#include <Messenger.h>

#include <functional>
#include <map>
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
struct SDL_Window;
union SDL_Event;

namespace BPrivate {

class FrameLatencyLog;
class XDesktop;

// The desktop: every window mirrored by a real window through SDL. The
// window threads leave their changes and frames here; the main thread, in
// Serve(), makes every SDL call and reads the desktop's events. On X a
// window's thread puts its own flush up through XDesktop when nothing but
// pixels of windows already shown changed (see _PresentHere), so that
// frames need not wake the main thread.
// On a dense screen each pixel of the kits is shown as a block of scale x
// scale screen pixels; the kits see only their own units.
//
// Locking: fLock guards what the window threads leave (fMirrors, each
// mirror's fields left by them, fGone), the handlers, the wake and the
// holds. fPresentLock is held by whoever puts pixels on the screen: the
// main thread for its whole serve, or a window's thread presenting its
// own flush; it guards fLive, each mirror's fields as shown, fRestack,
// the uploads and the serve's scratch lists. Order: fPresentLock, then a
// window's and the display's locks (a serve tells them what happened),
// then fLock, then the pointer's, XDesktop's and XConnection's. A window's
// thread comes in holding its window's and the display's locks, so it
// only tries fPresentLock. The wake runs under fLock, the handlers under
// no lock of ours.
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

	virtual	void			WindowAdded(BWindow* window);
	virtual	void			WindowRemoved(BWindow* window);
	virtual	void			WindowChanged(BWindow* window);
	virtual	void			WindowFlushed(BWindow* window, const uint32* bits,
								int32 width, int32 height);
	virtual	void			WindowDamaged(BWindow* window, const uint32* bits,
								int32 width, int32 height, BRect damage);
	virtual	void			HoldPresents(bool hold);
	virtual	bool			QueryPointer(BPoint* where, uint32* buttons);
	virtual	std::string		WindowHandle(BWindow* window) const;

	virtual	bigtime_t		ServeInterval() const;
	virtual	void			SetWake(std::function<void()> wake);
	virtual	void			Serve();

private:
	struct Mirror;

							SdlBackend();
			void			_Wake();
			void			_ServerLost();
			bool			_Lost() const;
	// While presents are held, what is asked waits for their release; a
	// wake (for the main thread) is then never left to a present here.
			bool			_KeptForReleaseLocked(bool wake);
	// Events the main thread has already read but not yet handled.
			bool			_EventsLeft() const;
	// After pixels change: put them up here and now when only pixels
	// changed, else wake the main thread for it.
			void			_Show();
			bool			_PresentHere();
	// Sends what was put and tells the latency log when it went.
			void			_FinishPuts();
			void			_Apply(Mirror& mirror);
	// False when the window is not to be on the desktop yet (or cannot).
			bool			_CreateWindow(Mirror& mirror, int x, int y, int w,
								int h);
			void			_ApplySizeLimits(Mirror& mirror, int w, int h);
			void			_Present(Mirror& mirror);
	// Puts a rectangle of the frame (the window's own pixels) on the
	// locked surface, enlarged to the scale.
			void			_Blit(const Mirror& mirror, SDL_Surface* surface,
								int x, int y, int width, int height);
	// The one place where screen pixels and the kits' units meet.
			int				_ToScreen(int kits) const { return kits * fScale; }
			int				_ToKits(int screen) const;
			void			_Destroy(Mirror& mirror);
			void			_Restack();
	// Each event the desktop sent since the last serve, in its order.
			void			_HandleEvents();
			void			_HandlePointer(const SDL_Event& event);
			void			_HandleWindowEvent(const SDL_WindowEvent& event);
	// What the window manager or the user did to a window, told to it.
			void			_FollowResize(Mirror& mirror, int width, int height);
			void			_FollowMove(Mirror& mirror, int x, int y);
			void			_HandleKey(const SDL_KeyboardEvent& event);
			void			_HandleText(const SDL_TextInputEvent& event);
			void			_HandleDrop(const SDL_DropEvent& event);
			void			_HandleQuit();
			void			_CallHandler(const std::function<void()>& slot);
			void			_DeliverDrop();
			Mirror*			_MirrorOf(uint32 windowID);
			bool			_ScreenPoint(uint32 windowID, int32 x, int32 y,
								BPoint* where);

	mutable	std::mutex		fLock;
	// What the windows left for the main thread, by window.
			std::map<BWindow*, std::shared_ptr<Mirror>> fMirrors;
	// Gone windows whose SDL window is still to be closed.
			std::vector<std::shared_ptr<Mirror>> fGone;
			std::function<void()> fWake;
			std::function<void()> fQuitHandler;
			std::function<void()> fLostHandler;
			bool			fWakePending;
			int32			fHolds;
			bool			fWakeHeld;
			bool			fShowHeld;

	// Fixed once created.
			int32			fScale;
			std::unique_ptr<XDesktop> fX;	// null off X
			std::unique_ptr<FrameLatencyLog> fLatencyLog;	// null unless asked

			std::mutex		fPresentLock;
			std::vector<std::shared_ptr<Mirror>> fLive;
			std::vector<uint32> fEnlarged;
			bool			fRestack;
			std::vector<std::string> fDropped;
			uint32			fDropWindow = 0;
			// Flushed frames sent since the last finish, for the log alone.
			std::vector<bigtime_t> fUploadedAt;
			bool			fPutPending;
			// Kept from serve to serve, not to allocate in each.
			std::vector<std::shared_ptr<Mirror>> fServeGone;
			std::vector<std::shared_ptr<Mirror>> fServeTouched;
			std::vector<std::shared_ptr<Mirror>> fHereTouched;
			std::vector<BRect> fServeAreas;
			std::vector<SDL_Rect> fServeRects;
};

}	// namespace BPrivate

#endif
