#include "SdlBackend.h"

#include "DesktopScale.h"
#include "PixelScaler.h"
#include "XConnection.h"

#include <AppDefs.h>
#include <Message.h>
#include <OS.h>
#include <Window.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace BPrivate {

// Often enough that a click on a real window feels immediate; frames do
// not wait for it, they wake the loop themselves.
static const bigtime_t kServeInterval = 10000;

struct SdlBackend::Mirror {
	BWindow*			window;		// a key only: never followed
	BMessenger			messenger;

	// Left by the window threads, under fLock.
	BRect				frame;
	window_look			look = B_TITLED_WINDOW_LOOK;
	window_feel			feel = B_NORMAL_WINDOW_FEEL;
	uint32				flags = 0;
	std::string			title;
	bool				visible = false;
	bool				changed = true;
	std::vector<uint32>	pixels;
	int32				width = 0;
	int32				height = 0;
	bool				fresh = false;
	bigtime_t			flushedAt = 0;

	// Main thread only: what the SDL window shows now (x to h in the
	// kits' units).
	SDL_Window*			sdl = nullptr;
	uint32				id = 0;
	unsigned long		xid = 0;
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
	bool				visibleWanted = false;
	std::vector<uint32>	frameBits;
	int32				frameWidth = 0;
	int32				frameHeight = 0;
	bool				framePending = false;
	bigtime_t			frameFlushedAt = 0;
};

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
	fWakePending(false),
	fScale(1),
	fRestack(false),
	fLogLatency(getenv("ORPHIX_LATENCY_LOG") != NULL)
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
			*error = "cannot open the desktop: neither DISPLAY nor WAYLAND_DISPLAY is set";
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
	if (driver != NULL && strcmp(driver, "x11") == 0)
		backend->fX = XConnection::Open();
	if (scale < DesktopScale::kMin) {
		std::string dpi;
		if (backend->fX)
			dpi = backend->fX->Resource("Xft.dpi", "Xft.Dpi");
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
	for (std::shared_ptr<Mirror>& mirror : fLive)
		_Destroy(*mirror);
	fLive.clear();
	{
		std::lock_guard<std::mutex> held(fLock);
		fMirrors.clear();
		fGone.clear();
	}
	fX.reset();
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
	// Nothing else of SDL in use: let it release what it holds besides
	// (its message bus connection among them).
	if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
		SDL_Quit();

	const char* logPath = getenv("ORPHIX_LATENCY_LOG");
	if (logPath != NULL && logPath[0] != '\0') {
		LatencyStats stats = Latency();
		FILE* log = fopen(logPath, "a");
		if (log != NULL) {
			fprintf(log, "frames %lld mean_us %lld median_us %lld p95_us %lld "
				"max_us %lld\n", (long long)stats.count, (long long)stats.mean,
				(long long)stats.median, (long long)stats.p95,
				(long long)stats.max);
			fclose(log);
		}
	}
}

void
SdlBackend::SetQuitHandler(std::function<void()> handler)
{
	std::lock_guard<std::mutex> held(fLock);
	fQuitHandler = std::move(handler);
}

void
SdlBackend::WindowAdded(BWindow* window)
{
	std::shared_ptr<Mirror> mirror(new Mirror);
	mirror->window = window;
	mirror->messenger = BMessenger(NULL, window);
	mirror->frame = window->Frame();
	mirror->look = window->Look();
	mirror->feel = window->Feel();
	mirror->flags = window->Flags();
	mirror->title = window->Title() != NULL ? window->Title() : "";
	mirror->visible = !window->IsHidden();
	std::lock_guard<std::mutex> held(fLock);
	fMirrors[window] = mirror;
}

void
SdlBackend::WindowRemoved(BWindow* window)
{
	{
		std::lock_guard<std::mutex> held(fLock);
		auto found = fMirrors.find(window);
		if (found == fMirrors.end())
			return;
		// Out of the map at once: a new window may come at the same address.
		fGone.push_back(found->second);
		fMirrors.erase(found);
	}
	_Wake();
}

void
SdlBackend::WindowChanged(BWindow* window)
{
	{
		std::lock_guard<std::mutex> held(fLock);
		auto found = fMirrors.find(window);
		if (found == fMirrors.end())
			return;
		Mirror& mirror = *found->second;
		mirror.frame = window->Frame();
		mirror.visible = !window->IsHidden();
		mirror.title = window->Title() != NULL ? window->Title() : "";
		mirror.changed = true;
	}
	_Wake();
}

void
SdlBackend::WindowFlushed(BWindow* window, const uint32* bits, int32 width,
	int32 height)
{
	if (bits == NULL || width <= 0 || height <= 0)
		return;
	bigtime_t now = system_time();
	{
		std::lock_guard<std::mutex> held(fLock);
		auto found = fMirrors.find(window);
		if (found == fMirrors.end())
			return;
		Mirror& mirror = *found->second;
		// Only the newest frame matters; one not yet shown is replaced.
		mirror.pixels.assign(bits, bits + (size_t)width * height);
		mirror.width = width;
		mirror.height = height;
		if (!mirror.fresh)
			mirror.flushedAt = now;
		mirror.fresh = true;
	}
	_Wake();
}

bool
SdlBackend::QueryPointer(BPoint* where, uint32* buttons)
{
	if (fX) {
		BPoint screen;
		if (!fX->Read(&screen, buttons))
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
	return kServeInterval;
}

void
SdlBackend::SetWake(std::function<void()> wake)
{
	std::lock_guard<std::mutex> held(fLock);
	fWake = std::move(wake);
	fWakePending = false;
}

void
SdlBackend::_Wake()
{
	std::lock_guard<std::mutex> held(fLock);
	if (fWakePending || !fWake)
		return;
	fWakePending = true;
	fWake();
}

SdlBackend::LatencyStats
SdlBackend::Latency() const
{
	std::vector<bigtime_t> samples;
	{
		std::lock_guard<std::mutex> held(fLatencyLock);
		samples = fLatencies;
	}
	LatencyStats stats;
	if (samples.empty())
		return stats;
	std::sort(samples.begin(), samples.end());
	bigtime_t sum = 0;
	for (bigtime_t sample : samples)
		sum += sample;
	stats.count = (int64)samples.size();
	stats.mean = sum / (bigtime_t)samples.size();
	stats.median = samples[samples.size() / 2];
	stats.p95 = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
	stats.max = samples.back();
	return stats;
}

void
SdlBackend::Serve()
{
	std::vector<std::shared_ptr<Mirror>> gone;
	std::vector<std::shared_ptr<Mirror>> touched;
	{
		std::lock_guard<std::mutex> held(fLock);
		fWakePending = false;
		gone.swap(fGone);
		for (auto& entry : fMirrors) {
			Mirror& mirror = *entry.second;
			if (!mirror.changed && !mirror.fresh)
				continue;
			if (mirror.changed) {
				mirror.frameWanted = mirror.frame;
				mirror.visibleWanted = mirror.visible;
				mirror.titleWanted = mirror.title;
				mirror.changed = false;
			}
			if (mirror.fresh) {
				mirror.frameBits.swap(mirror.pixels);
				mirror.frameWidth = mirror.width;
				mirror.frameHeight = mirror.height;
				mirror.frameFlushedAt = mirror.flushedAt;
				mirror.framePending = true;
				mirror.fresh = false;
			}
			touched.push_back(entry.second);
		}
	}

	for (std::shared_ptr<Mirror>& mirror : gone) {
		_Destroy(*mirror);
		fLive.erase(std::remove(fLive.begin(), fLive.end(), mirror),
			fLive.end());
	}
	for (std::shared_ptr<Mirror>& mirror : touched) {
		bool wasLive = mirror->sdl != nullptr;
		_Apply(*mirror);
		if (!wasLive && mirror->sdl != nullptr)
			fLive.push_back(mirror);
		_Present(*mirror);
	}
	if (fRestack)
		_Restack();
	_HandleEvents();
}

void
SdlBackend::_Apply(Mirror& mirror)
{
	int x = round_edge(mirror.frameWanted.left);
	int y = round_edge(mirror.frameWanted.top);
	int w = pixel_extent(mirror.frameWanted.Width());
	int h = pixel_extent(mirror.frameWanted.Height());

	if (mirror.sdl == nullptr) {
		// Nothing on the desktop until the window is first shown.
		if (!mirror.visibleWanted)
			return;
		uint32 flags = SDL_WINDOW_HIDDEN;
		if (mirror.look == B_NO_BORDER_WINDOW_LOOK)
			flags |= SDL_WINDOW_BORDERLESS;
		if (is_floating(mirror.feel))
			flags |= SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
		if ((mirror.flags & B_AVOID_FOCUS) != 0) {
			// Kept out of the focus and the task bar, placed where asked.
			flags |= SDL_WINDOW_SKIP_TASKBAR
				| (mirror.look == B_NO_BORDER_WINDOW_LOOK
					? SDL_WINDOW_POPUP_MENU : SDL_WINDOW_UTILITY);
		}
		mirror.sdl = SDL_CreateWindow(mirror.titleWanted.c_str(), _ToScreen(x),
			_ToScreen(y), _ToScreen(w), _ToScreen(h), flags);
		if (mirror.sdl == nullptr) {
			fprintf(stderr, "orphix: window \"%s\": %s\n",
				mirror.titleWanted.c_str(), SDL_GetError());
			mirror.visibleWanted = false;
			return;
		}
		mirror.id = SDL_GetWindowID(mirror.sdl);
		mirror.managed = (flags & SDL_WINDOW_POPUP_MENU) == 0;
		SDL_SysWMinfo info;
		SDL_VERSION(&info.version);
		if (SDL_GetWindowWMInfo(mirror.sdl, &info)
			&& info.subsystem == SDL_SYSWM_X11)
			mirror.xid = (unsigned long)info.info.x11.window;
		mirror.x = x;
		mirror.y = y;
		mirror.w = w;
		mirror.h = h;
		mirror.titleNow = mirror.titleWanted;
	}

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
		mirror.framePending = !mirror.frameBits.empty();
		raise = true;
	} else if (!mirror.visibleWanted && mirror.shownNow) {
		SDL_HideWindow(mirror.sdl);
		mirror.shownNow = false;
	}
	if (raise && mirror.shownNow && is_floating(mirror.feel))
		fRestack = true;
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
	std::vector<BWindow*> order = Display::Default().WindowsBackToFront();
	for (BWindow* window : order) {
		for (std::shared_ptr<Mirror>& mirror : fLive) {
			if (mirror->window == window && mirror->shownNow && mirror->xid != 0
				&& is_floating(mirror->feel))
				fX->Raise(mirror->xid);
		}
	}
}

void
SdlBackend::_Present(Mirror& mirror)
{
	if (!mirror.framePending || mirror.sdl == nullptr || !mirror.shownNow
		|| mirror.frameBits.empty())
		return;
	mirror.framePending = false;
	SDL_Surface* surface = SDL_GetWindowSurface(mirror.sdl);
	if (surface == nullptr)
		return;
	int width = std::min((int)mirror.frameWidth, surface->w / fScale);
	int height = std::min((int)mirror.frameHeight, surface->h / fScale);
	if (width <= 0 || height <= 0)
		return;
	if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
		return;
	_Blit(mirror, surface, 0, 0, width, height);
	if (SDL_MUSTLOCK(surface))
		SDL_UnlockSurface(surface);
	SDL_UpdateWindowSurface(mirror.sdl);

	if (mirror.frameFlushedAt != 0) {
		bigtime_t latency = system_time() - mirror.frameFlushedAt;
		mirror.frameFlushedAt = 0;
		if (fLogLatency) {
			std::lock_guard<std::mutex> held(fLatencyLock);
			fLatencies.push_back(latency);
		}
	}
}

void
SdlBackend::_Blit(const Mirror& mirror, SDL_Surface* surface, int x, int y,
	int width, int height)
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
SdlBackend::_Destroy(Mirror& mirror)
{
	if (mirror.sdl != nullptr)
		SDL_DestroyWindow(mirror.sdl);
	mirror.sdl = nullptr;
	mirror.id = 0;
	mirror.shownNow = false;
}

SdlBackend::Mirror*
SdlBackend::_MirrorOf(uint32 windowID)
{
	for (std::shared_ptr<Mirror>& mirror : fLive) {
		if (mirror->sdl != nullptr && mirror->id == windowID)
			return mirror.get();
	}
	return nullptr;
}

bool
SdlBackend::_ScreenPoint(uint32 windowID, int32 x, int32 y, BPoint* where)
{
	Mirror* mirror = _MirrorOf(windowID);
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
SdlBackend::_HandleEvents()
{
	Display& display = Display::Default();
	SDL_Event event;
	while (SDL_PollEvent(&event)) {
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
				float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED
					? -1 : 1;
				display.TurnWheel(sign * event.wheel.x, -sign * event.wheel.y);
				break;
			}
			case SDL_MOUSEBUTTONDOWN:
			case SDL_MOUSEBUTTONUP:
			{
				uint32 bit = button_bit(event.button.button);
				if (bit == 0 || !_ScreenPoint(event.button.windowID,
						event.button.x, event.button.y, &where))
					break;
				display.MovePointer(where);
				if (event.type == SDL_MOUSEBUTTONDOWN)
					display.PressButtons(bit);
				else
					display.ReleaseButtons(bit);
				break;
			}
			case SDL_WINDOWEVENT:
			{
				Mirror* mirror = _MirrorOf(event.window.windowID);
				if (mirror == nullptr)
					break;
				switch (event.window.event) {
					case SDL_WINDOWEVENT_EXPOSED:
					case SDL_WINDOWEVENT_SIZE_CHANGED:
						mirror->framePending = true;
						_Present(*mirror);
						break;
					case SDL_WINDOWEVENT_MOVED:
						// Placed elsewhere by the window manager: the window
						// learns where it is, so that the pointer finds it.
						// (A late report of a move of our own, for a window
						// no manager places, must not pull it back.)
						if (mirror->managed
							&& (_ToKits(event.window.data1) != mirror->x
								|| _ToKits(event.window.data2) != mirror->y)) {
							mirror->x = _ToKits(event.window.data1);
							mirror->y = _ToKits(event.window.data2);
							BMessenger target = mirror->messenger;
							BLooper* looper = NULL;
							if (target.LockTarget()) {
								target.Target(&looper);
								BWindow* window = dynamic_cast<BWindow*>(looper);
								if (window != NULL)
									window->MoveTo(mirror->x, mirror->y);
								looper->Unlock();
							}
						}
						break;
					case SDL_WINDOWEVENT_CLOSE:
						mirror->messenger.SendMessage(B_QUIT_REQUESTED);
						break;
				}
				break;
			}
			case SDL_QUIT:
			{
				std::function<void()> handler;
				{
					std::lock_guard<std::mutex> held(fLock);
					handler = fQuitHandler;
				}
				if (handler)
					handler();
				break;
			}
		}
	}
}

}	// namespace BPrivate
