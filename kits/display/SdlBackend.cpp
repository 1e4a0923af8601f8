#include "SdlBackend.h"

#include "DesktopPointer.h"
#include "DesktopScale.h"
#include "FrameLatencyLog.h"
#include "KeyStroke.h"
#include "PixelScaler.h"
#include "XDesktop.h"
#include "XPresenter.h"

#include <AppDefs.h>
#include <DisplayWindow.h>
#include <KeyDefs.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace BPrivate {

static uint32
held_modifiers(Uint16 mod)
{
	// Ctrl is the desktop's shortcut key, so it stands for the command key.
	uint32 held = 0;
	if ((mod & KMOD_CTRL) != 0)
		held |= B_COMMAND_KEY
			| ((mod & KMOD_LCTRL) != 0 ? B_LEFT_COMMAND_KEY
									   : B_RIGHT_COMMAND_KEY);
	if ((mod & KMOD_SHIFT) != 0)
		held |= B_SHIFT_KEY
			| ((mod & KMOD_LSHIFT) != 0 ? B_LEFT_SHIFT_KEY : B_RIGHT_SHIFT_KEY);
	if ((mod & KMOD_ALT) != 0)
		held |= B_OPTION_KEY
			| ((mod & KMOD_LALT) != 0 ? B_LEFT_OPTION_KEY : B_RIGHT_OPTION_KEY);
	if ((mod & KMOD_CAPS) != 0)
		held |= B_CAPS_LOCK;
	if ((mod & KMOD_NUM) != 0)
		held |= B_NUM_LOCK;
	return held;
}


// What a key that types no text gives; 0 for keys that type text, which
// come as text input with the layout's own character.
static char
special_byte(SDL_Keycode sym)
{
	switch (sym) {
		case SDLK_SPACE:
			return B_SPACE;
		case SDLK_RETURN:
		case SDLK_KP_ENTER:
			return B_RETURN;
		case SDLK_TAB:
			return B_TAB;
		case SDLK_ESCAPE:
			return B_ESCAPE;
		case SDLK_BACKSPACE:
			return B_BACKSPACE;
		case SDLK_DELETE:
			return B_DELETE;
		case SDLK_INSERT:
			return B_INSERT;
		case SDLK_HOME:
			return B_HOME;
		case SDLK_END:
			return B_END;
		case SDLK_PAGEUP:
			return B_PAGE_UP;
		case SDLK_PAGEDOWN:
			return B_PAGE_DOWN;
		case SDLK_LEFT:
			return B_LEFT_ARROW;
		case SDLK_RIGHT:
			return B_RIGHT_ARROW;
		case SDLK_UP:
			return B_UP_ARROW;
		case SDLK_DOWN:
			return B_DOWN_ARROW;
		default:
			return 0;
	}
}


// Without a way to wait for the desktop's events: often enough that a
// click on a real window feels immediate. Frames do not wait for it, they
// wake the loop themselves.
static const bigtime_t kPollInterval = 10000;
// With one: events, frames and window changes all wake the loop, so this
// only bounds the wait.
static const bigtime_t kIdleInterval = 3600000000LL;
static int
round_edge(float value)
{
	return (int)std::floor(value + 0.5f);
}


static int
pixel_extent(float extent)
{
	int count = (int)std::floor(extent + 0.5f) + 1;
	return count > 0 ? count : 1;
}


static bool
is_floating(window_feel feel)
{
	return feel != B_NORMAL_WINDOW_FEEL;
}


// A titled window the user may resize, as the platform's flags allow.
static bool
is_resizable(window_look look, uint32 flags)
{
	return look != B_NO_BORDER_WINDOW_LOOK
		&& (flags & B_NOT_RESIZABLE) != B_NOT_RESIZABLE;
}


static uint32
button_bit(uint8 button)
{
	switch (button) {
		case SDL_BUTTON_LEFT:
			return B_PRIMARY_MOUSE_BUTTON;
		case SDL_BUTTON_RIGHT:
			return B_SECONDARY_MOUSE_BUTTON;
		case SDL_BUTTON_MIDDLE:
			return B_TERTIARY_MOUSE_BUTTON;
		default:
			return 0;
	}
}


SdlBackend::SdlBackend()
	:
	fScale(1),
	fLatencyLog(FrameLatencyLog::FromEnvironment()),
	fRestack(false)
{
}


std::unique_ptr<SdlBackend>
SdlBackend::Create(int32 scale, std::string* error)
{
	// A window that keeps out of the focus must still take the click.
	SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
	SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
	SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
	SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
	// Small windows copied straight to the server: a GL surface per window
	// costs far more, worst of all on a software rasterizer.
	SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
	// The program handles termination signals itself: SDL's would only
	// be noticed the next time the main thread looked for events.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	// Only a real desktop will do: never SDL's off-screen stand-ins.
	const char* x11 = getenv("DISPLAY");
	const char* wayland = getenv("WAYLAND_DISPLAY");
	std::string drivers;
	if (x11 != NULL && x11[0] != '\0')
		drivers = "x11";
	if (wayland != NULL && wayland[0] != '\0')
		drivers += drivers.empty() ? "wayland" : ",wayland";
	if (drivers.empty()) {
		if (error != NULL)
			*error = "cannot open the desktop: neither DISPLAY nor "
					 "WAYLAND_DISPLAY is set";
		return nullptr;
	}
	SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
		if (error != NULL) {
			*error = std::string("cannot open the desktop (DISPLAY=")
				+ (x11 != NULL ? x11 : "") + ", WAYLAND_DISPLAY="
				+ (wayland != NULL ? wayland : "") + "): " + SDL_GetError();
		}
		return nullptr;
	}
	std::unique_ptr<SdlBackend> backend(new SdlBackend);
	const char* driver = SDL_GetCurrentVideoDriver();
	if (driver != NULL && strcmp(driver, "x11") == 0) {
		SdlBackend* raw = backend.get();
		backend->fX = XDesktop::Open([raw] { raw->_ServerLost(); });
		if (backend->fX) {
			backend->fPresenter.reset(new XPresenter(*backend->fX,
				backend->fStore, backend->fLatencyLog.get()));
		}
	}
	if (scale < DesktopScale::kMin) {
		std::string dpi;
		if (backend->fX)
			dpi = backend->fX->Dpi();
		scale = DesktopScale::FromSettings(getenv("GDK_SCALE"),
			getenv("QT_SCALE_FACTOR"), dpi.c_str());
	}
	backend->fScale = std::clamp(scale, DesktopScale::kMin, DesktopScale::kMax);

	SDL_Rect bounds;
	if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
		Display::Default().SetScreenSize(backend->_ToKits(bounds.x + bounds.w),
			backend->_ToKits(bounds.y + bounds.h));
	}
	return backend;
}


SdlBackend::~SdlBackend()
{
	if (fX)
		fX->Stop();
	// Without the present lock: the display replaces its backend on the main
	// thread with its own lock held, which every present from a window's
	// thread holds too.
	// A lost server's windows are left as they are: SDL would wait
	// forever for it to unmap them.
	const bool lost = _Lost();
	if (!lost) {
		for (std::shared_ptr<WindowMirror>& mirror : fLive)
			_Destroy(*mirror);
	}
	fLive.clear();
	fStore.Clear();
	fPresenter.reset();
	fX.reset();
	if (!lost) {
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		// Nothing else of SDL in use: let it release what it holds besides
		// (its message bus connection among them).
		if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
			SDL_Quit();
	}
}


void
SdlBackend::SetQuitHandler(std::function<void()> handler)
{
	std::lock_guard<std::mutex> held(fHandlerLock);
	fQuitHandler = std::move(handler);
}


void
SdlBackend::SetLostHandler(std::function<void()> handler)
{
	std::lock_guard<std::mutex> held(fHandlerLock);
	fLostHandler = std::move(handler);
}


bool
SdlBackend::_Lost() const
{
	return fX && fX->Lost();
}


void
SdlBackend::_ServerLost()
{
	// Inside Xlib, with that connection's lock held: nothing here calls X.
	_CallHandler(fLostHandler);
}


void
SdlBackend::WindowAdded(DisplayWindow* window)
{
	fStore.Add(window);
}


void
SdlBackend::WindowRemoved(DisplayWindow* window)
{
	if (fStore.Remove(window))
		fStore.Wake();
}


void
SdlBackend::WindowChanged(DisplayWindow* window)
{
	if (fStore.Change(window))
		fStore.Wake();
}


void
SdlBackend::WindowFlushed(DisplayWindow* window, const uint32* bits,
	int32 width, int32 height)
{
	WindowDamaged(window, bits, width, height,
		BRect(0, 0, width - 1, height - 1));
}


void
SdlBackend::WindowDamaged(DisplayWindow* window, const uint32* bits,
	int32 width, int32 height, BRect damage)
{
	if (fStore.Damage(window, bits, width, height, damage))
		_Show();
}


std::string
SdlBackend::WindowHandle(DisplayWindow* window) const
{
	unsigned long xid = fStore.ShownXid(window);
	if (xid == 0)
		return "";
	char name[32];
	snprintf(name, sizeof(name), "x11:%lx", xid);
	return name;
}


bool
SdlBackend::QueryPointer(BPoint* where, uint32* buttons)
{
	if (_Lost())
		return false;
	if (fX && fX->Pointer() != nullptr) {
		BPoint screen;
		if (!fX->Pointer()->Read(&screen, buttons))
			return false;
		if (where != NULL)
			*where = BPoint(_ToKits((int)screen.x), _ToKits((int)screen.y));
		return true;
	}
	// Without X: the global state, which follows real input.
	int x = 0;
	int y = 0;
	uint32 state = SDL_GetGlobalMouseState(&x, &y);
	if (where != NULL)
		*where = BPoint(_ToKits(x), _ToKits(y));
	if (buttons != NULL) {
		uint32 result = 0;
		if ((state & SDL_BUTTON_LMASK) != 0)
			result |= B_PRIMARY_MOUSE_BUTTON;
		if ((state & SDL_BUTTON_RMASK) != 0)
			result |= B_SECONDARY_MOUSE_BUTTON;
		if ((state & SDL_BUTTON_MMASK) != 0)
			result |= B_TERTIARY_MOUSE_BUTTON;
		*buttons = result;
	}
	return true;
}


bigtime_t
SdlBackend::ServeInterval() const
{
	return fX && fX->CanWatch() ? kIdleInterval : kPollInterval;
}


void
SdlBackend::SetWake(std::function<void()> wake)
{
	fStore.SetWake(std::move(wake));
}


bool
SdlBackend::_EventsLeft() const
{
	// The watcher sees only what is still unread on the socket: what SDL's
	// own calls (a sync after a put, a pointer or keymap query) read into
	// Xlib's queue after the pump is known here alone. Below the poll
	// sentinel: the events SDL makes, not the marker of its pump.
	return (fX && fX->HasQueuedEvents())
		|| SDL_HasEvents(SDL_FIRSTEVENT, SDL_POLLSENTINEL - 1);
}


void
SdlBackend::HoldPresents(bool hold)
{
	switch (fStore.Hold(hold)) {
		case MirrorStore::kWakeAsked:
			fStore.Wake();
			break;
		case MirrorStore::kShowAsked:
			_Show();
			break;
		case MirrorStore::kNothingAsked:
			break;
	}
}


void
SdlBackend::_Show()
{
	if (fStore.KeepShowForRelease())
		return;
	if (!fPresenter || !fPresenter->PresentHere())
		fStore.Wake();
}


void
SdlBackend::_FinishUploads()
{
	if (!fUploadedAt.empty()) {
		fLatencyLog->Sent(fUploadedAt, system_time());
		fUploadedAt.clear();
	}
}


void
SdlBackend::Serve()
{
	if (_Lost())
		return;
	std::lock_guard<std::mutex> presenting(fStore.PresentLock());
	MirrorStore::Mirrors& gone = fServeGone;
	MirrorStore::Mirrors& touched = fServeTouched;
	gone.clear();
	touched.clear();
	fStore.TakeForServe(gone, touched);

	for (std::shared_ptr<WindowMirror>& mirror : gone) {
		_Destroy(*mirror);
		fLive.erase(std::remove(fLive.begin(), fLive.end(), mirror),
			fLive.end());
	}
	for (std::shared_ptr<WindowMirror>& mirror : touched) {
		bool wasLive = mirror->sdl != nullptr;
		_Apply(*mirror);
		if (!wasLive && mirror->sdl != nullptr)
			fLive.push_back(mirror);
		_Present(*mirror);
	}
	if (fRestack)
		_Restack();
	_HandleEvents();
	if (fPresenter)
		fPresenter->Finish();
	_FinishUploads();
	gone.clear();
	touched.clear();
	if (fX)
		fX->Served();
	// Read but not handled: served again at once, not when the socket
	// next has something.
	if (_EventsLeft())
		fStore.Wake();
}


void
SdlBackend::_Apply(WindowMirror& mirror)
{
	int x = round_edge(mirror.frameWanted.left);
	int y = round_edge(mirror.frameWanted.top);
	int w = pixel_extent(mirror.frameWanted.Width());
	int h = pixel_extent(mirror.frameWanted.Height());

	if (mirror.sdl == nullptr && !_CreateWindow(mirror, x, y, w, h))
		return;
	if (is_resizable(mirror.look, mirror.flags))
		_ApplySizeLimits(mirror, w, h);

	bool raise = false;
	if (x != mirror.x || y != mirror.y) {
		SDL_SetWindowPosition(mirror.sdl, _ToScreen(x), _ToScreen(y));
		mirror.x = x;
		mirror.y = y;
		raise = true;
	}
	if (w != mirror.w || h != mirror.h) {
		SDL_SetWindowSize(mirror.sdl, _ToScreen(w), _ToScreen(h));
		mirror.w = w;
		mirror.h = h;
	}
	if (mirror.titleWanted != mirror.titleNow) {
		SDL_SetWindowTitle(mirror.sdl, mirror.titleWanted.c_str());
		mirror.titleNow = mirror.titleWanted;
	}
	if (mirror.visibleWanted && !mirror.shownNow) {
		SDL_ShowWindow(mirror.sdl);
		// Shown again after a move that happened while it was hidden.
		SDL_SetWindowPosition(mirror.sdl, _ToScreen(x), _ToScreen(y));
		mirror.shownNow = true;
		mirror.DamageAll();
		raise = true;
	} else if (!mirror.visibleWanted && mirror.shownNow) {
		SDL_HideWindow(mirror.sdl);
		mirror.shownNow = false;
	}
	if (raise && mirror.shownNow && is_floating(mirror.feel))
		fRestack = true;
}


bool
SdlBackend::_CreateWindow(WindowMirror& mirror, int x, int y, int w, int h)
{
	// Nothing on the desktop until the window is first shown.
	if (!mirror.visibleWanted)
		return false;
	uint32 flags = SDL_WINDOW_HIDDEN;
	if (mirror.look == B_NO_BORDER_WINDOW_LOOK)
		flags |= SDL_WINDOW_BORDERLESS;
	if (is_floating(mirror.feel))
		flags |= SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
	if (is_resizable(mirror.look, mirror.flags))
		flags |= SDL_WINDOW_RESIZABLE;
	if ((mirror.flags & B_AVOID_FOCUS) != 0) {
		// Kept out of the focus and the task bar, placed where asked.
		flags |= SDL_WINDOW_SKIP_TASKBAR
			| (mirror.look == B_NO_BORDER_WINDOW_LOOK ? SDL_WINDOW_POPUP_MENU
													  : SDL_WINDOW_UTILITY);
	}
	mirror.sdl = SDL_CreateWindow(mirror.titleWanted.c_str(), _ToScreen(x),
		_ToScreen(y), _ToScreen(w), _ToScreen(h), flags);
	if (mirror.sdl == nullptr) {
		fprintf(stderr, "orphix: window \"%s\": %s\n",
			mirror.titleWanted.c_str(), SDL_GetError());
		mirror.visibleWanted = false;
		return false;
	}
	mirror.id = SDL_GetWindowID(mirror.sdl);
	mirror.managed = (flags & SDL_WINDOW_POPUP_MENU) == 0;
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (SDL_GetWindowWMInfo(mirror.sdl, &info)
		&& info.subsystem == SDL_SYSWM_X11) {
		mirror.xid = (unsigned long)info.info.x11.window;
		mirror.xidShown = mirror.xid;
		if (fX)
			fX->Adopt(info.info.x11.display, [this] { fStore.Wake(); });
	}
	// Pixels go to the X server as they are; enlarged ones take SDL's way.
	mirror.direct = fScale == 1 && fPresenter && mirror.xid != 0
		&& fPresenter->CanPut(mirror.xid);
	mirror.x = x;
	mirror.y = y;
	mirror.w = w;
	mirror.h = h;
	mirror.titleNow = mirror.titleWanted;
	return true;
}


void
SdlBackend::_ApplySizeLimits(WindowMirror& mirror, int w, int h)
{
	// A side the flags fix keeps the size the program gives it.
	const float* limits = mirror.limitsWanted;
	bool wide = (mirror.flags & B_NOT_H_RESIZABLE) == 0;
	bool tall = (mirror.flags & B_NOT_V_RESIZABLE) == 0;
	const int kLargest = 16384;
	int sizes[4] = {wide ? pixel_extent(limits[0]) : w,
		wide ? std::min(pixel_extent(limits[1]), kLargest) : w,
		tall ? pixel_extent(limits[2]) : h,
		tall ? std::min(pixel_extent(limits[3]), kLargest) : h};
	if (!std::equal(sizes, sizes + 4, mirror.sizeLimitsNow)) {
		SDL_SetWindowMinimumSize(mirror.sdl, _ToScreen(std::max(sizes[0], 1)),
			_ToScreen(std::max(sizes[2], 1)));
		SDL_SetWindowMaximumSize(mirror.sdl, _ToScreen(sizes[1]),
			_ToScreen(sizes[3]));
		std::copy(sizes, sizes + 4, mirror.sizeLimitsNow);
	}
}


void
SdlBackend::_Restack()
{
	// Windows the manager does not stack (those kept out of the focus)
	// would sink below any window raised since: the floating ones go back
	// on top, in the display's order.
	fRestack = false;
	if (!fX)
		return;
	std::vector<DisplayWindow*> order = Display::Default()._Stacking();
	for (DisplayWindow* window : order) {
		for (std::shared_ptr<WindowMirror>& mirror : fLive) {
			if (mirror->window == window && mirror->shownNow && mirror->xid != 0
				&& is_floating(mirror->feel))
				fX->Raise(mirror->xid);
		}
	}
}


void
SdlBackend::_Present(WindowMirror& mirror)
{
	if (mirror.direct) {
		fPresenter->Present(mirror);
		return;
	}
	if (!mirror.HasFrameToShow())
		return;
	std::vector<BRect>& areas = fServeAreas;
	areas.clear();
	areas.swap(mirror.frameDamage);
	SDL_Surface* surface = SDL_GetWindowSurface(mirror.sdl);
	if (surface == nullptr)
		return;
	// Each area goes up on its own, clipped to the window as it is now.
	const BRect fits = mirror.ShownArea()
		& BRect(0, 0, surface->w / fScale - 1, surface->h / fScale - 1);
	if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
		return;
	std::vector<SDL_Rect>& rects = fServeRects;
	rects.clear();
	for (const BRect& area : areas) {
		BRect part = area & fits;
		if (!part.IsValid())
			continue;
		const int x = (int)part.left;
		const int y = (int)part.top;
		const int width = part.IntegerWidth() + 1;
		const int height = part.IntegerHeight() + 1;
		_Blit(mirror, surface, x, y, width, height);
		rects.push_back(
			{_ToScreen(x), _ToScreen(y), _ToScreen(width), _ToScreen(height)});
	}
	if (SDL_MUSTLOCK(surface))
		SDL_UnlockSurface(surface);
	if (!rects.empty())
		SDL_UpdateWindowSurfaceRects(mirror.sdl, rects.data(),
			(int)rects.size());

	bigtime_t flushedAt = mirror.TakeFlushedAt();
	if (flushedAt != 0 && fLatencyLog)
		fUploadedAt.push_back(flushedAt);
}


void
SdlBackend::_Blit(const WindowMirror& mirror, SDL_Surface* surface, int x,
	int y, int width, int height)
{
	const uint32* source = mirror.frameBits.data()
		+ (size_t)y * mirror.frameWidth + x;
	const int bytesPerPixel = surface->format->BytesPerPixel;
	uint8* target = (uint8*)surface->pixels
		+ (size_t)_ToScreen(y) * surface->pitch
		+ (size_t)_ToScreen(x) * bytesPerPixel;
	if (fScale == 1) {
		SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, source,
			mirror.frameWidth * 4, surface->format->format, target,
			surface->pitch);
		return;
	}
	const uint32 format = surface->format->format;
	if ((format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888)
		&& surface->pitch % 4 == 0) {
		// The usual X visual: enlarged straight into the surface.
		PixelScaler::Scale(source, mirror.frameWidth, width, height, fScale,
			(uint32*)target, surface->pitch / 4);
		return;
	}
	const int wide = _ToScreen(width);
	fEnlarged.resize((size_t)wide * _ToScreen(height));
	PixelScaler::Scale(source, mirror.frameWidth, width, height, fScale,
		fEnlarged.data(), wide);
	SDL_ConvertPixels(wide, _ToScreen(height), SDL_PIXELFORMAT_ARGB8888,
		fEnlarged.data(), wide * 4, format, target, surface->pitch);
}


int
SdlBackend::_ToKits(int screen) const
{
	// Rounded down, also left of and above the first screen.
	return screen >= 0 ? screen / fScale : -((fScale - 1 - screen) / fScale);
}


void
SdlBackend::_Destroy(WindowMirror& mirror)
{
	if (mirror.direct)
		fPresenter->Forget(mirror);
	mirror.direct = false;
	if (mirror.sdl != nullptr)
		SDL_DestroyWindow(mirror.sdl);
	mirror.sdl = nullptr;
	mirror.id = 0;
	mirror.shownNow = false;
}


WindowMirror*
SdlBackend::_MirrorOf(uint32 windowID)
{
	for (std::shared_ptr<WindowMirror>& mirror : fLive) {
		if (mirror->sdl != nullptr && mirror->id == windowID)
			return mirror.get();
	}
	return nullptr;
}


bool
SdlBackend::_ScreenPoint(uint32 windowID, int32 x, int32 y, BPoint* where)
{
	WindowMirror* mirror = _MirrorOf(windowID);
	if (mirror == nullptr)
		return false;
	int left = 0;
	int top = 0;
	SDL_GetWindowPosition(mirror->sdl, &left, &top);
	// The window shows its pixels from its own corner, whatever screen
	// pixel that corner falls on.
	*where = BPoint(_ToKits(left) + _ToKits(x), _ToKits(top) + _ToKits(y));
	return true;
}


void
SdlBackend::_DeliverDrop()
{
	std::vector<std::string> paths;
	paths.swap(fDropped);
	WindowMirror* mirror = _MirrorOf(fDropWindow);
	if (mirror == nullptr || paths.empty())
		return;
	BPoint where = Display::Default().PointerPosition();
	BMessage message;
	// A path that cannot be referred to is left out, not the whole drop.
	std::vector<std::string> usable;
	for (const std::string& path : paths) {
		BMessage probe;
		if (Display::MakeDropMessage(where, {path}, &probe) == B_OK)
			usable.push_back(path);
	}
	if (usable.empty()
		|| Display::MakeDropMessage(where, usable, &message) != B_OK)
		return;
	mirror->messenger.SendMessage(&message);
}


void
SdlBackend::_HandleEvents()
{
	SDL_Event event;
	while (SDL_PollEvent(&event)) {
		switch (event.type) {
			case SDL_MOUSEMOTION:
			case SDL_MOUSEWHEEL:
			case SDL_MOUSEBUTTONDOWN:
			case SDL_MOUSEBUTTONUP:
				_HandlePointer(event);
				break;
			case SDL_WINDOWEVENT:
				_HandleWindowEvent(event.window);
				break;
			case SDL_KEYDOWN:
			case SDL_KEYUP:
				_HandleKey(event.key);
				break;
			case SDL_TEXTINPUT:
				_HandleText(event.text);
				break;
			case SDL_DROPBEGIN:
			case SDL_DROPFILE:
			case SDL_DROPCOMPLETE:
				_HandleDrop(event.drop);
				break;
			case SDL_QUIT:
				_HandleQuit();
				break;
		}
	}
}


void
SdlBackend::_HandlePointer(const SDL_Event& event)
{
	Display& display = Display::Default();
	BPoint where;
	switch (event.type) {
		case SDL_MOUSEMOTION:
			if (_ScreenPoint(event.motion.windowID, event.motion.x,
					event.motion.y, &where))
				display.MovePointer(where);
			break;
		case SDL_MOUSEWHEEL:
		{
			// SDL counts away from the user as positive; the kits count
			// scrolling down.
			float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1
																		 : 1;
			display.TurnWheel(sign * event.wheel.x, -sign * event.wheel.y);
			break;
		}
		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP:
		{
			uint32 bit = button_bit(event.button.button);
			if (bit == 0
				|| !_ScreenPoint(event.button.windowID, event.button.x,
					event.button.y, &where))
				break;
			display.MovePointer(where);
			if (event.type == SDL_MOUSEBUTTONDOWN)
				display.PressButtons(bit);
			else
				display.ReleaseButtons(bit);
			break;
		}
	}
}


void
SdlBackend::_HandleWindowEvent(const SDL_WindowEvent& event)
{
	WindowMirror* mirror = _MirrorOf(event.windowID);
	if (mirror == nullptr)
		return;
	switch (event.event) {
		case SDL_WINDOWEVENT_SIZE_CHANGED:
			_FollowResize(*mirror, _ToKits(event.data1), _ToKits(event.data2));
			mirror->DamageAll();
			_Present(*mirror);
			break;
		case SDL_WINDOWEVENT_EXPOSED:
			mirror->DamageAll();
			_Present(*mirror);
			break;
		case SDL_WINDOWEVENT_MOVED:
			_FollowMove(*mirror, _ToKits(event.data1), _ToKits(event.data2));
			break;
		case SDL_WINDOWEVENT_CLOSE:
			mirror->messenger.SendMessage(B_QUIT_REQUESTED);
			break;
	}
}


// What the desktop did to a window, told to it under its own lock: the
// mirror's window may be followed only while that lock shows it is there.
static void
with_locked_window(const WindowMirror& mirror,
	const std::function<void(DisplayWindow*)>& tell)
{
	BLooper* looper = NULL;
	if (!mirror.messenger.LockTarget())
		return;
	mirror.messenger.Target(&looper);
	tell(mirror.window);
	looper->Unlock();
}


void
SdlBackend::_FollowResize(WindowMirror& mirror, int width, int height)
{
	// Resized by the user: the window and its views follow. (Our own
	// resizes report the size we have.)
	if (!mirror.managed || !is_resizable(mirror.look, mirror.flags)
		|| (width == mirror.w && height == mirror.h))
		return;
	mirror.w = width;
	mirror.h = height;
	with_locked_window(mirror, [&mirror](DisplayWindow* window) {
		window->ResizedByDesktop(mirror.w - 1, mirror.h - 1);
	});
}


void
SdlBackend::_FollowMove(WindowMirror& mirror, int x, int y)
{
	// Placed elsewhere by the window manager: the window learns where it
	// is, so that the pointer finds it. (A late report of a move of our
	// own, for a window no manager places, must not pull it back.)
	if (!mirror.managed || (x == mirror.x && y == mirror.y))
		return;
	mirror.x = x;
	mirror.y = y;
	with_locked_window(mirror, [&mirror](DisplayWindow* window) {
		window->MovedByDesktop(mirror.x, mirror.y);
	});
}


void
SdlBackend::_HandleKey(const SDL_KeyboardEvent& event)
{
	WindowMirror* mirror = _MirrorOf(event.windowID);
	if (mirror == nullptr)
		return;
	KeyStroke stroke;
	stroke.key = (int32)event.keysym.scancode;
	stroke.modifiers = held_modifiers(event.keysym.mod);
	char byte = special_byte(event.keysym.sym);
	SDL_Keycode sym = event.keysym.sym;
	// With Ctrl or Alt held no text comes: the key is its own character
	// then, as shortcuts need.
	if (byte == 0 && sym > 0 && sym < 0x7f && isgraph(sym)
		&& (stroke.modifiers & (B_COMMAND_KEY | B_OPTION_KEY)) != 0)
		byte = (stroke.modifiers & B_SHIFT_KEY) != 0 ? (char)toupper(sym)
													 : (char)sym;
	if (byte == 0)
		return;
	stroke.bytes.assign(1, byte);
	BMessage message;
	stroke.Fill(&message, event.type == SDL_KEYDOWN ? B_KEY_DOWN : B_KEY_UP);
	mirror->messenger.SendMessage(&message);
}


void
SdlBackend::_HandleText(const SDL_TextInputEvent& event)
{
	WindowMirror* mirror = _MirrorOf(event.windowID);
	// A space came as its key already.
	if (mirror == nullptr || event.text[0] == '\0'
		|| strcmp(event.text, " ") == 0
		|| (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) != 0)
		return;
	KeyStroke stroke;
	stroke.bytes = event.text;
	stroke.modifiers = held_modifiers(SDL_GetModState());
	BMessage down;
	stroke.Fill(&down, B_KEY_DOWN);
	mirror->messenger.SendMessage(&down);
	BMessage up;
	stroke.Fill(&up, B_KEY_UP);
	mirror->messenger.SendMessage(&up);
}


void
SdlBackend::_HandleDrop(const SDL_DropEvent& event)
{
	switch (event.type) {
		case SDL_DROPBEGIN:
			fDropped.clear();
			fDropWindow = event.windowID;
			break;
		case SDL_DROPFILE:
			if (event.file != nullptr) {
				fDropped.push_back(event.file);
				SDL_free(event.file);
			}
			fDropWindow = event.windowID;
			break;
		case SDL_DROPCOMPLETE:
			_DeliverDrop();
			break;
	}
}


void
SdlBackend::_HandleQuit()
{
	_CallHandler(fQuitHandler);
}


void
SdlBackend::_CallHandler(const std::function<void()>& slot)
{
	// Called outside the lock: a handler may ask the backend for more.
	std::function<void()> handler;
	{
		std::lock_guard<std::mutex> held(fHandlerLock);
		handler = slot;
	}
	if (handler)
		handler();
}

}	// namespace BPrivate
