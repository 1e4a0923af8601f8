/*
 * Keeps a model of the screen: the windows with copies of their pixels, their stacking, and the
 * pointer, buttons and focus. Input calls change this state under one lock, pick a target window
 * and collect messages, which are sent after the lock is released. Flushes come the other way:
 * they copy pixels in, note the damaged screen areas and tell the backend, so that ComposeChanges
 * need redraw only those areas. WaitIdle sends sync messages to the shown windows and repeats
 * until a round passes without activity. Where both locks are needed, idleLock is taken before
 * lock.
 */
#include <Display.h>

#include "DamageList.h"
#include "DesktopScale.h"
#include "DisplayWindow.h"
#include "HeadlessBackend.h"
#include "KeyStroke.h"
#include "PngWriter.h"

#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>

namespace BPrivate {

// Code and field together mark WaitIdle's sync messages; _MessageHandled checks for both before it
// takes a message as one.
static const uint32 kSyncWhat = '_DSY';
static const char* const kSyncField = "_display:sync";
// Bounds WaitIdle when windows keep each other busy: after this many rounds it returns although
// activity goes on.
static const int32 kMaxIdleRounds = 100;
// Changed screen areas kept apart before they merge into one.
static const size_t kMaxScreenDamage = 16;
// Presses this close in time and place count as one double click.
static const bigtime_t kDoubleClickTime = 500000;
// In screen pixels, along each axis by itself: a press 4 right and 4 down of the last still
// counts, one 5 to the right does not.
static const float kDoubleClickDistance = 4;

// The display's record of one window. Frame, feel and visibility are copies, refreshed by
// _WindowChanged, so hit tests and composing do not ask the window for them. The same record
// stands in both windows and stack; _RemoveWindow takes it out of both and deletes it.
struct Display::Surface {
	DisplayWindow*		window;
	BMessenger			messenger;
	BRect				frame;
	window_feel			feel;
	bool				menu = false;
	bool				hidden;
	bool				shown;
	// Rows from top to bottom without padding, width * height in all. Empty until the first flush,
	// and then the window is neither composed nor damaged.
	std::vector<uint32>	pixels;
	int32				width;
	int32				height;
	// The highest sync number this window has answered; it only grows.
	uint64				syncHandled;
};

namespace {

// A message with its address, collected under the display's lock and sent by deliver() once the
// lock is released.
struct Delivery {
	BMessenger	target;
	BMessage	message;
};

}	// namespace

// The lock guards the fields below it except idleLock. It is not recursive, so code that runs with
// it held must not call a Display method that takes it.
struct Display::Impl {
	mutable std::mutex		lock;
	// Signalled when a sync message is answered or a window is removed, the two events that can
	// end WaitIdle's wait.
	std::condition_variable	changed;
	// Lets one WaitIdle run at a time; the others queue here without holding up the windows.
	std::mutex				idleLock;
	// Its window calls are made with the lock held, so it hears of changes in the order the
	// display made them. It must not call back into locking Display methods from there.
	std::unique_ptr<DisplayBackend> backend;
	Display::FlushWatcher	flushWatcher;
	Display::PressWatcher	pressWatcher;
	int32					screenWidth = 1024;
	int32					screenHeight = 768;
	// Handed to PngWriter for screenshots; composing ignores it and stays at one pixel per screen
	// pixel.
	int32					pictureScale = 1;

	// Creation order; and stacking, back to front.
	std::vector<Surface*>	windows;
	// Holds the same records as windows, ordered by layer_of and, within a layer, by when they
	// appeared.
	std::vector<Surface*>	stack;

	BPoint					pointer;
	uint32					buttons = 0;
	// The window that had the press while a button is held.
	DisplayWindow*			pressed = nullptr;
	// The window last under the pointer, told when the pointer leaves it.
	DisplayWindow*			under = nullptr;
	// The last window clicked that takes the focus.
	DisplayWindow*			active = nullptr;
	// The last first press, counted into double and triple clicks.
	DisplayWindow*			clickWindow = nullptr;
	BPoint					clickWhere;
	bigtime_t				clickTime = 0;
	int32					clicks = 0;

	// Raised when a window is added, removed or appears, and after each finished message. WaitIdle
	// compares it before and after a round.
	uint64					activity = 0;
	uint64					syncSequence = 0;

	// What changed on the screen since the last ComposeChanges.
	std::vector<BRect>		screenDamage;
	// While set, single areas are not collected, as the next ComposeChanges redraws everything. It
	// starts set because nothing has been composed yet.
	bool					screenWhole = true;

	void					DamageScreen(BRect area)
	{
		if (!screenWhole)
			DamageList::Add(screenDamage, area, kMaxScreenDamage);
	}

	// Where a surface's pixels lie on the screen.
	static BRect			Placement(const Surface* surface);
	// Marks the place the surface takes up now. Code that changes its size or visibility has to
	// mark the old place before the change and the new one after it.
	void					DamageSurface(const Surface* surface)
	{
		if (surface->shown && !surface->hidden && !surface->pixels.empty())
			DamageScreen(Placement(surface));
	}
	void					ComposeArea(uint32* pixels, int32 left, int32 top,
								int32 right, int32 bottom) const;

	Surface*				Find(DisplayWindow* window) const
	{
		for (Surface* surface : windows) {
			if (surface->window == window)
				return surface;
		}
		return nullptr;
	}

	Surface*				FindByWindow(BWindow* window) const
	{
		for (Surface* surface : windows) {
			if (surface->window->Window() == window)
				return surface;
		}
		return nullptr;
	}

	Surface*				WindowAtPoint(BPoint where) const
	{
		// Walks from front to back, so the topmost window at the point wins.
		for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
			Surface* surface = *it;
			if (!surface->shown || surface->hidden)
				continue;
			const BRect& frame = surface->frame;
			// The frame's edges are inclusive pixels: one from 0 to 99 takes a point at 99.5 but
			// not one at 100.
			if (where.x >= frame.left && where.x < frame.right + 1
				&& where.y >= frame.top && where.y < frame.bottom + 1)
				return surface;
		}
		return nullptr;
	}

	static void				AddMouse(std::vector<Delivery>& out, Surface* surface,
								uint32 what, BPoint screen, uint32 buttons)
	{
		Delivery delivery;
		delivery.target = surface->messenger;
		delivery.message.what = what;
		// In the window's own coordinates: a screen x of 130 over a frame starting at 100 becomes
		// 30. It is negative when a drag has gone past the left edge.
		delivery.message.AddPoint("where", BPoint(screen.x - surface->frame.left,
			screen.y - surface->frame.top));
		delivery.message.AddPoint("screen_where", screen);
		delivery.message.AddInt32("buttons", (int32)buttons);
		out.push_back(delivery);
	}

	static bool				TakesFocus(const Surface* surface)
	{
		return surface->shown && !surface->hidden
			&& (surface->window->Flags() & B_AVOID_FOCUS) == 0;
	}

	Surface*				KeyWindow() const
	{
		// The window last clicked keeps the keys while it can take them. If it is hidden, the
		// frontmost one that can steps in, but active stays as it is, so the clicked window gets
		// the keys back when it reappears.
		if (active != nullptr) {
			Surface* surface = Find(active);
			if (surface != nullptr && TakesFocus(surface))
				return surface;
		}
		for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
			if (TakesFocus(*it))
				return *it;
		}
		return nullptr;
	}

	void					Pointer(BPoint* where, uint32* held) const
	{
		*where = pointer;
		*held = buttons;
		// The display's own values are filled in first, so they stand for whatever the backend
		// leaves unwritten.
		if (backend)
			backend->QueryPointer(where, held);
	}
};

// Menus over modal windows over floating ones over normal ones.
static int
layer_of(window_feel feel, bool menu)
{
	// Open menus stand above every other window, floating ones included.
	if (menu)
		return 3;
	switch (feel) {
		case B_FLOATING_SUBSET_WINDOW_FEEL:
		case B_FLOATING_APP_WINDOW_FEEL:
		case B_FLOATING_ALL_WINDOW_FEEL:
			return 1;
		case B_MODAL_SUBSET_WINDOW_FEEL:
		case B_MODAL_APP_WINDOW_FEEL:
		case B_MODAL_ALL_WINDOW_FEEL:
			return 2;
		default:
			return 0;
	}
}


static int32
round_edge(float value)
{
	// Halves go up on both sides of 0: 10.5 becomes 11 and -1.5 becomes -1. Rounding half away
	// from 0 would make a window jump as it crosses the screen's edge.
	return (int32)std::floor(value + 0.5f);
}


BRect
Display::Impl::Placement(const Surface* surface)
{
	// The size comes from the last flushed pixels and not from the frame, which may already be
	// resized. A left of 10.4 with 100 columns gives 10 to 109.
	int32 left = round_edge(surface->frame.left);
	int32 top = round_edge(surface->frame.top);
	return BRect(left, top, left + surface->width - 1,
		top + surface->height - 1);
}


// The screen between these pixels (inclusive, on the screen) composed
// into pixels, a whole screen of them.
void
Display::Impl::ComposeArea(uint32* pixels, int32 areaLeft, int32 areaTop,
	int32 areaRight, int32 areaBottom) const
{
	// Clipped to the screen first, as the loops below write to pixels without further checks.
	areaLeft = std::max(areaLeft, (int32)0);
	areaTop = std::max(areaTop, (int32)0);
	areaRight = std::min(areaRight, screenWidth - 1);
	areaBottom = std::min(areaBottom, screenHeight - 1);
	if (areaLeft > areaRight || areaTop > areaBottom)
		return;
	for (int32 y = areaTop; y <= areaBottom; y++) {
		uint32* row = pixels + (size_t)y * screenWidth;
		std::fill(row + areaLeft, row + areaRight + 1, kDesktopColor);
	}
	// From back to front, so that windows further forward overwrite those behind them.
	for (Surface* surface : stack) {
		if (!surface->shown || surface->hidden || surface->pixels.empty())
			continue;
		int32 left = round_edge(surface->frame.left);
		int32 top = round_edge(surface->frame.top);
		int32 x0 = std::max(left, areaLeft);
		int32 y0 = std::max(top, areaTop);
		// One past the last column. For a window at -20, 100 wide, on a whole screen, x0 is 0 and
		// x1 is 80, and each source row is read from its column 20.
		int32 x1 = std::min(left + surface->width, areaRight + 1);
		int32 y1 = std::min(top + surface->height, areaBottom + 1);
		for (int32 y = y0; y < y1; y++) {
			const uint32* source = surface->pixels.data()
				+ (size_t)(y - top) * surface->width + (x0 - left);
			uint32* target = pixels + (size_t)y * screenWidth + x0;
			// Alpha is set to opaque: a window's pixels replace what is behind them and are never
			// blended.
			for (int32 x = x0; x < x1; x++)
				*target++ = *source++ | 0xff000000u;
		}
	}
}


Display&
Display::Default()
{
	// Never destroyed: windows may still unregister during static destruction.
	static Display* display = new Display;
	return *display;
}


Display::Display()
	:
	fImpl(new Impl)
{
	// There is a backend from the start, and SetBackend puts this one in place of an empty
	// pointer, so the calls into it need no check.
	fImpl->backend.reset(new HeadlessBackend);
}


void
Display::SetBackend(std::unique_ptr<DisplayBackend> backend)
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	if (!backend)
		backend.reset(new HeadlessBackend);
	fImpl->backend = std::move(backend);
	// Windows that exist already are shown by the new backend as they stand.
	for (Surface* surface : fImpl->windows) {
		// Replayed under the same lock as the switch, so no flush can slip in between and reach
		// the new backend before its window does.
		fImpl->backend->WindowAdded(surface->window);
		fImpl->backend->WindowChanged(surface->window);
		if (!surface->pixels.empty()) {
			fImpl->backend->WindowFlushed(surface->window,
				surface->pixels.data(), surface->width, surface->height);
		}
	}
}


DisplayBackend*
Display::Backend() const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	// The display keeps ownership: the pointer holds only until the next SetBackend.
	return fImpl->backend.get();
}


std::string
Display::WindowHandle(BWindow* window) const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	Surface* surface = fImpl->FindByWindow(window);
	if (surface == nullptr || !fImpl->backend)
		return "";
	return fImpl->backend->WindowHandle(surface->window);
}


void
Display::SetScreenSize(int32 width, int32 height)
{
	if (width < 1 || height < 1)
		return;
	std::lock_guard<std::mutex> held(fImpl->lock);
	fImpl->screenWidth = width;
	fImpl->screenHeight = height;
	// Areas collected for the old size mean nothing on the new one; the whole screen is drawn next
	// time instead.
	fImpl->screenDamage.clear();
	fImpl->screenWhole = true;
}


BRect
Display::ScreenFrame() const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	return BRect(0, 0, fImpl->screenWidth - 1, fImpl->screenHeight - 1);
}


int32
Display::CountWindows() const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	return (int32)fImpl->windows.size();
}


BWindow*
Display::WindowAt(int32 index) const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	if (index < 0 || index >= (int32)fImpl->windows.size())
		return NULL;
	return fImpl->windows[index]->window->Window();
}


int32
Display::CountApplicationWindows() const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	int32 count = 0;
	for (Surface* surface : fImpl->windows) {
		// Open menus have windows of their own; they are not the
		// application's.
		if (!surface->window->IsMenuWindow())
			count++;
	}
	return count;
}


BWindow*
Display::ApplicationWindowAt(int32 index) const
{
	if (index < 0)
		return NULL;
	std::lock_guard<std::mutex> held(fImpl->lock);
	for (Surface* surface : fImpl->windows) {
		// The index counts down on application windows only, as the menu test comes first. With
		// index 1 the first such window lowers it to 0 and the second is returned.
		if (!surface->window->IsMenuWindow() && index-- == 0)
			return surface->window->Window();
	}
	return NULL;
}


DesktopService*
Display::Desktop() const
{
	return Backend();
}


ApplicationScreen&
ApplicationScreen::Default()
{
	return Display::Default();
}


std::vector<BWindow*>
Display::WindowsBackToFront() const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	std::vector<BWindow*> result;
	for (Surface* surface : fImpl->stack)
		result.push_back(surface->window->Window());
	return result;
}


std::vector<DisplayWindow*>
Display::_Stacking() const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	std::vector<DisplayWindow*> result;
	for (Surface* surface : fImpl->stack)
		result.push_back(surface->window);
	return result;
}


BPoint
Display::PointerPosition() const
{
	BPoint where;
	uint32 buttons;
	GetPointer(&where, &buttons);
	return where;
}


uint32
Display::PointerButtons() const
{
	BPoint where;
	uint32 buttons;
	GetPointer(&where, &buttons);
	return buttons;
}


void
Display::GetPointer(BPoint* where, uint32* buttons) const
{
	BPoint whereNow;
	uint32 buttonsNow;
	{
		std::lock_guard<std::mutex> held(fImpl->lock);
		fImpl->Pointer(&whereNow, &buttonsNow);
	}
	if (where != NULL)
		*where = whereNow;
	if (buttons != NULL)
		*buttons = buttonsNow;
}


static void
deliver(std::vector<Delivery>& deliveries)
{
	// Sent with the display unlocked: a window thread may be waiting for
	// the display while it flushes.
	for (Delivery& delivery : deliveries)
		delivery.target.SendMessage(&delivery.message);
}


void
Display::MovePointer(BPoint where)
{
	std::vector<Delivery> deliveries;
	{
		std::lock_guard<std::mutex> held(fImpl->lock);
		fImpl->pointer = where;
		// While a button is held, the window that had the press gets the moves, wherever the
		// pointer goes, so a drag does not pass to its neighbours.
		Surface* target = fImpl->pressed ? fImpl->Find(fImpl->pressed)
										 : fImpl->WindowAtPoint(where);
		// The window just left gets one last move, with the new point in its own coordinates, to
		// let it notice that the pointer is gone. During a drag nothing is left, so this waits.
		if (fImpl->pressed == nullptr && fImpl->under != nullptr
			&& (target == nullptr || target->window != fImpl->under)) {
			Surface* left = fImpl->Find(fImpl->under);
			if (left != nullptr) {
				Impl::AddMouse(deliveries, left, B_MOUSE_MOVED, where,
					fImpl->buttons);
			}
		}
		// Unchanged during a drag, so the first move after the release still tells the window that
		// the pointer was over before.
		if (fImpl->pressed == nullptr)
			fImpl->under = target ? target->window : nullptr;
		if (target != nullptr) {
			Impl::AddMouse(deliveries, target, B_MOUSE_MOVED, where,
				fImpl->buttons);
		}
	}
	deliver(deliveries);
}


void
Display::PressButtons(uint32 buttons)
{
	std::vector<Delivery> deliveries;
	// Open menus hear of a first press, to close when it is not theirs.
	bool firstPress;
	BWindow* pressedWindow = nullptr;
	BPoint pressedWhere;
	PressWatcher pressWatcher;
	{
		std::lock_guard<std::mutex> held(fImpl->lock);
		// Buttons already down are not pressed again: with 1 held, a call with 3 adds only 2,
		// while the message carries 3, all that are held.
		uint32 added = buttons & ~fImpl->buttons;
		if (added == 0)
			return;
		firstPress = fImpl->buttons == 0;
		fImpl->buttons |= added;
		Surface* target = fImpl->pressed ? fImpl->Find(fImpl->pressed)
										 : fImpl->WindowAtPoint(fImpl->pointer);
		// Kept until the last button is up, so further presses and the releases go to this window
		// too.
		if (fImpl->pressed == nullptr && target != nullptr)
			fImpl->pressed = target->window;
		// Moves the focus only; the stacking stays as it is. A window that avoids the focus gets
		// the press but leaves active alone.
		if (target != nullptr && Impl::TakesFocus(target))
			fImpl->active = target->window;
		if (target != nullptr) {
			Impl::AddMouse(deliveries, target, B_MOUSE_DOWN, fImpl->pointer,
				fImpl->buttons);
			pressedWindow = target->window->Window();
			if (firstPress) {
				bigtime_t now = system_time();
				BPoint moved = fImpl->pointer - fImpl->clickWhere;
				bool again = target->window == fImpl->clickWindow
					&& now - fImpl->clickTime <= kDoubleClickTime
					&& std::fabs(moved.x) <= kDoubleClickDistance
					&& std::fabs(moved.y) <= kDoubleClickDistance;
				// Each first press is compared with the one before it, not with the first of the
				// row: presses at 0, 400 and 800 ms on one spot count 1, 2 and 3.
				fImpl->clicks = again ? fImpl->clicks + 1 : 1;
				fImpl->clickWindow = target->window;
				fImpl->clickWhere = fImpl->pointer;
				fImpl->clickTime = now;
			}
			// A button added while another is held is a plain single press and does not touch the
			// running count.
			deliveries.back().message.AddInt32("clicks",
				firstPress ? fImpl->clicks : 1);
		}
		pressedWhere = fImpl->pointer;
		// Copied under the lock and called after it is released, so the watcher can be replaced
		// meanwhile and may itself call the display.
		if (firstPress)
			pressWatcher = fImpl->pressWatcher;
	}
	// Runs before the B_MOUSE_DOWN goes out. The window is null when the press hit the bare
	// desktop.
	if (pressWatcher)
		pressWatcher(pressedWindow, pressedWhere);
	deliver(deliveries);
}


void
Display::ReleaseButtons(uint32 buttons)
{
	std::vector<Delivery> deliveries;
	{
		std::lock_guard<std::mutex> held(fImpl->lock);
		uint32 removed = buttons & fImpl->buttons;
		if (removed == 0)
			return;
		fImpl->buttons &= ~removed;
		// Looked up before pressed is cleared below, so the last release still reaches the window
		// that had the press, even with the pointer outside it.
		Surface* target = fImpl->pressed ? fImpl->Find(fImpl->pressed)
										 : fImpl->WindowAtPoint(fImpl->pointer);
		if (fImpl->buttons == 0)
			fImpl->pressed = nullptr;
		if (target != nullptr) {
			Impl::AddMouse(deliveries, target, B_MOUSE_UP, fImpl->pointer,
				fImpl->buttons);
		}
	}
	deliver(deliveries);
}


BWindow*
Display::ActiveWindow() const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	Surface* surface = fImpl->KeyWindow();
	return surface != nullptr ? surface->window->Window() : nullptr;
}


void
Display::TypeKey(const KeyStroke& stroke)
{
	std::vector<Delivery> deliveries(2);
	{
		std::lock_guard<std::mutex> held(fImpl->lock);
		Surface* target = fImpl->KeyWindow();
		if (target == nullptr)
			return;
		// One lookup for both messages: the window that gets the key's press also gets its
		// release, even if handling the press moves the focus.
		deliveries[0].target = deliveries[1].target = target->messenger;
	}
	stroke.Fill(&deliveries[0].message, B_KEY_DOWN);
	stroke.Fill(&deliveries[1].message, B_KEY_UP);
	deliver(deliveries);
}


status_t
Display::MakeDropMessage(BPoint where, const std::vector<std::string>& paths,
	BMessage* message)
{
	message->MakeEmpty();
	message->what = B_SIMPLE_DATA;
	for (const std::string& path : paths) {
		entry_ref ref;
		// One bad path fails the whole drop. The message may then hold the refs added so far, and
		// DropFiles does not send it.
		if (get_ref_for_path(path.c_str(), &ref) != B_OK
			|| message->AddRef("refs", &ref) != B_OK)
			return B_ENTRY_NOT_FOUND;
	}
	// In screen coordinates, unlike the "where" of the mouse messages.
	message->AddPoint("_drop_point_", where);
	return B_OK;
}


status_t
Display::DropFiles(BPoint where, const std::vector<std::string>& paths)
{
	std::vector<Delivery> deliveries(1);
	// Built before the lock is taken, so looking up the paths does not hold up windows that flush.
	status_t status = MakeDropMessage(where, paths, &deliveries[0].message);
	if (status != B_OK)
		return status;
	{
		std::lock_guard<std::mutex> held(fImpl->lock);
		Surface* target = fImpl->WindowAtPoint(where);
		if (target == nullptr)
			return B_BAD_VALUE;
		deliveries[0].target = target->messenger;
	}
	deliver(deliveries);
	return B_OK;
}


void
Display::TurnWheel(float deltaX, float deltaY)
{
	std::vector<Delivery> deliveries;
	{
		std::lock_guard<std::mutex> held(fImpl->lock);
		// The wheel goes to the window under the pointer, whichever has the focus or holds a
		// press.
		Surface* target = fImpl->WindowAtPoint(fImpl->pointer);
		if (target != nullptr) {
			Impl::AddMouse(deliveries, target, B_MOUSE_WHEEL_CHANGED,
				fImpl->pointer, fImpl->buttons);
			deliveries.back().message.AddFloat("be:wheel_delta_x", deltaX);
			deliveries.back().message.AddFloat("be:wheel_delta_y", deltaY);
		}
	}
	deliver(deliveries);
}


void
Display::Click(BPoint where)
{
	MovePointer(where);
	PressButtons(B_PRIMARY_MOUSE_BUTTON);
	ReleaseButtons(B_PRIMARY_MOUSE_BUTTON);
}


void
Display::WaitIdle()
{
	std::lock_guard<std::mutex> idle(fImpl->idleLock);
	std::unique_lock<std::mutex> held(fImpl->lock);
	for (int32 round = 0; round < kMaxIdleRounds; round++) {
		// Read before the syncs are sent, so that whatever a window finishes during this round
		// shows as a difference at the end.
		uint64 activityBefore = fImpl->activity;
		uint64 sequence = ++fImpl->syncSequence;
		std::vector<Delivery> deliveries;
		std::vector<DisplayWindow*> waiting;
		for (Surface* surface : fImpl->windows) {
			// A window never shown is left out; one that was shown and is now hidden is still
			// asked.
			if (!surface->shown)
				continue;
			Delivery delivery;
			delivery.target = surface->messenger;
			delivery.message.what = kSyncWhat;
			delivery.message.AddInt64(kSyncField, (int64)sequence);
			deliveries.push_back(delivery);
			waiting.push_back(surface->window);
		}
		// Has to be released here: a window answering on this thread ends up in _MessageHandled,
		// which takes the same lock.
		held.unlock();
		std::vector<bool> sent;
		for (Delivery& delivery : deliveries) {
			// An idle window answers on this thread, sparing two switches.
			status_t status = delivery.target._DispatchHere(&delivery.message);
			if (status == B_WOULD_BLOCK)
				status = delivery.target.SendMessage(&delivery.message);
			// Kept in step with waiting. A sync that could not be sent gets no answer, and waiting
			// for it would never end.
			sent.push_back(status == B_OK);
		}
		held.lock();
		fImpl->changed.wait(held, [&] {
			for (size_t i = 0; i < waiting.size(); i++) {
				if (!sent[i])
					continue;
				// A window that is gone answers nothing more.
				Surface* surface = fImpl->Find(waiting[i]);
				if (surface != nullptr && surface->syncHandled < sequence)
					return false;
			}
			return true;
		});
		// An answer only proves that this window's queue was empty at that moment. Another window
		// may have sent it something since, so any activity calls for one more round.
		if (fImpl->activity == activityBefore)
			break;
	}
}


void
Display::HoldPresents()
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	fImpl->backend->HoldPresents(true);
}


void
Display::ReleasePresents()
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	fImpl->backend->HoldPresents(false);
}


void
Display::Compose(std::vector<uint32>& pixels, int32* width, int32* height) const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	const int32 screenWidth = fImpl->screenWidth;
	const int32 screenHeight = fImpl->screenHeight;
	pixels.resize((size_t)screenWidth * screenHeight);
	fImpl->ComposeArea(pixels.data(), 0, 0, screenWidth - 1, screenHeight - 1);
	if (width != NULL)
		*width = screenWidth;
	if (height != NULL)
		*height = screenHeight;
}


void
Display::ComposeChanges(std::vector<uint32>& pixels, int32* width,
	int32* height, std::vector<BRect>* changed)
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	const int32 screenWidth = fImpl->screenWidth;
	const int32 screenHeight = fImpl->screenHeight;
	const BRect screen(0, 0, screenWidth - 1, screenHeight - 1);
	changed->clear();
	// The caller has to pass the same buffer each time. Only its size is checked: another one of
	// equal size would keep its old pixels outside the changed areas.
	if (fImpl->screenWhole
		|| pixels.size() != (size_t)screenWidth * screenHeight) {
		pixels.resize((size_t)screenWidth * screenHeight);
		fImpl->ComposeArea(pixels.data(), 0, 0, screenWidth - 1,
			screenHeight - 1);
		changed->push_back(screen);
	} else {
		for (const BRect& area : fImpl->screenDamage) {
			// Damage is noted where windows lie, which may be partly or wholly off the screen.
			BRect visible = area & screen;
			if (!visible.IsValid())
				continue;
			fImpl->ComposeArea(pixels.data(), (int32)visible.left,
				(int32)visible.top, (int32)visible.right,
				(int32)visible.bottom);
			changed->push_back(visible);
		}
	}
	// Each change is reported once, so two callers taking turns would each miss what the other was
	// given.
	fImpl->screenDamage.clear();
	fImpl->screenWhole = false;
	if (width != NULL)
		*width = screenWidth;
	if (height != NULL)
		*height = screenHeight;
}


void
Display::SetPictureScale(int32 scale)
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	fImpl->pictureScale = std::clamp(scale, DesktopScale::kMin,
		DesktopScale::kMax);
}


int32
Display::PictureScale() const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	return fImpl->pictureScale;
}


status_t
Display::WriteScreenshot(const char* path) const
{
	std::vector<uint32> pixels;
	int32 width;
	int32 height;
	// Compose leaves the collected damage alone, so a screenshot takes nothing away from the next
	// ComposeChanges.
	Compose(pixels, &width, &height);
	return PngWriter::Write(path, pixels.data(), width, height, PictureScale());
}


void
Display::_AddWindow(DisplayWindow* window)
{
	if (window == NULL)
		return;
	BMessenger messenger = window->Messenger();
	std::lock_guard<std::mutex> held(fImpl->lock);
	// Adding a window twice has no effect; a second record would leave a stale one behind on
	// removal.
	if (fImpl->Find(window) != nullptr)
		return;
	Surface* surface = new Surface;
	surface->window = window;
	surface->messenger = messenger;
	surface->frame = window->Frame();
	surface->feel = window->Feel();
	surface->menu = window->IsMenuWindow();
	surface->hidden = window->IsHidden();
	surface->shown = window->IsShown();
	surface->width = surface->height = 0;
	surface->syncHandled = 0;
	fImpl->windows.push_back(surface);
	// New windows start behind the others of their layer until shown.
	auto position = fImpl->stack.begin();
	// Stops at the first window of the same or a higher layer. With layers 0, 0, 1, 2 a new window
	// of layer 1 goes in at index 2, behind the other 1.
	while (position != fImpl->stack.end()
		&& layer_of((*position)->feel, (*position)->menu)
			< layer_of(surface->feel, surface->menu))
		++position;
	fImpl->stack.insert(position, surface);
	fImpl->activity++;
	fImpl->backend->WindowAdded(window);
}


void
Display::_RemoveWindow(DisplayWindow* window)
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	Surface* surface = fImpl->Find(window);
	if (surface == nullptr)
		return;
	fImpl->windows.erase(
		std::find(fImpl->windows.begin(), fImpl->windows.end(), surface));
	fImpl->stack.erase(
		std::find(fImpl->stack.begin(), fImpl->stack.end(), surface));
	// If the window goes during a drag, the moves that follow go to whatever is under the pointer.
	if (fImpl->pressed == window)
		fImpl->pressed = nullptr;
	if (fImpl->under == window)
		fImpl->under = nullptr;
	if (fImpl->active == window)
		fImpl->active = nullptr;
	// A new window at the same address is not clicked twice.
	if (fImpl->clickWindow == window)
		fImpl->clickWindow = nullptr;
	// Marked while the record still has its place and size, so that what lay behind the window is
	// drawn there.
	fImpl->DamageSurface(surface);
	delete surface;
	fImpl->activity++;
	// WaitIdle may be waiting for this window's answer; it looks again, no longer finds it and
	// stops waiting.
	fImpl->changed.notify_all();
	fImpl->backend->WindowRemoved(window);
}


void
Display::_WindowChanged(DisplayWindow* window)
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	Surface* surface = fImpl->Find(window);
	if (surface == nullptr)
		return;
	bool wasVisible = surface->shown && !surface->hidden;
	// Taken before the frame is overwritten. A change of size alone leaves the placement equal,
	// since the size follows the pixels; the flush that brings the new ones marks that damage.
	BRect before = Impl::Placement(surface);
	surface->frame = window->Frame();
	surface->feel = window->Feel();
	surface->menu = window->IsMenuWindow();
	surface->hidden = window->IsHidden();
	surface->shown = window->IsShown();
	bool visible = surface->shown && !surface->hidden;
	if (!surface->pixels.empty()
		&& (visible != wasVisible
			|| (visible && before != Impl::Placement(surface)))) {
		// The old place has to be redrawn to show what was behind it. The new place is marked only
		// if the window is still visible.
		if (wasVisible)
			fImpl->DamageScreen(before);
		fImpl->DamageSurface(surface);
	}
	if (visible && !wasVisible) {
		// A window that appears goes to the front of its layer.
		auto& stack = fImpl->stack;
		stack.erase(std::find(stack.begin(), stack.end(), surface));
		auto position = stack.begin();
		// The <= passes the windows of the same layer, where _AddWindow stops before them: with 0,
		// 0, 1, 2 a window of layer 1 goes in at index 3.
		while (position != stack.end()
			&& layer_of((*position)->feel, (*position)->menu)
				<= layer_of(surface->feel, surface->menu))
			++position;
		stack.insert(position, surface);
		fImpl->activity++;
		fImpl->DamageSurface(surface);
	}
	fImpl->backend->WindowChanged(window);
}


void
Display::_WindowFlushed(DisplayWindow* window, const uint32* bits, int32 width,
	int32 height, BRect damage)
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	Surface* surface = fImpl->Find(window);
	if (surface == nullptr || bits == NULL || width < 0 || height < 0)
		return;
	// The first flush and each change of size take the whole bitmap, whatever the damage says, as
	// the stored rows no longer match the new width.
	if (surface->pixels.empty() || width != surface->width
		|| height != surface->height) {
		// The old area is marked before the size changes, the new one after. A window shrinking
		// from 100 to 80 columns uncovers a strip of 20 that only the old area includes.
		fImpl->DamageSurface(surface);
		surface->pixels.assign(bits, bits + (size_t)width * height);
		surface->width = width;
		surface->height = height;
		fImpl->DamageSurface(surface);
		fImpl->backend->WindowFlushed(window, bits, width, height);
		if (fImpl->flushWatcher) {
			fImpl->flushWatcher(window->Window(), bits, width, height,
				BRect(0, 0, width - 1, height - 1));
		}
		return;
	}
	// In the window's pixels. Clipping keeps the row copies below inside both buffers.
	damage = damage & BRect(0, 0, width - 1, height - 1);
	if (!damage.IsValid())
		return;
	// Called with the display's lock held, so the watcher must not call locking Display methods.
	if (fImpl->flushWatcher)
		fImpl->flushWatcher(window->Window(), bits, width, height, damage);
	const int32 left = (int32)damage.left;
	const int32 right = (int32)damage.right;
	for (int32 y = (int32)damage.top; y <= (int32)damage.bottom; y++) {
		const uint32* row = bits + (size_t)y * width;
		std::copy(row + left, row + right + 1,
			surface->pixels.data() + (size_t)y * width + left);
	}
	if (surface->shown && !surface->hidden) {
		BRect placed = Impl::Placement(surface);
		// Moved from window to screen coordinates: damage starting at 5 in a window placed at 100
		// is marked from 105.
		fImpl->DamageScreen(damage.OffsetByCopy(placed.left, placed.top));
	}
	fImpl->backend->WindowDamaged(window, bits, width, height, damage);
}


void
Display::SetFlushWatcher(FlushWatcher watcher)
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	fImpl->flushWatcher = std::move(watcher);
}


void
Display::SetPressWatcher(PressWatcher watcher)
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	fImpl->pressWatcher = std::move(watcher);
}


bool
Display::_MessageHandled(DisplayWindow* window, const BMessage* message)
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	int64 sequence;
	if (message != NULL && message->what == kSyncWhat
		&& message->FindInt64(kSyncField, &sequence) == B_OK) {
		Surface* surface = fImpl->Find(window);
		// Only ever raised, so a late answer to an older round cannot undo a newer one.
		if (surface != nullptr && (uint64)sequence > surface->syncHandled)
			surface->syncHandled = (uint64)sequence;
		fImpl->changed.notify_all();
		// Tells the caller that this was the display's own sync message, even when the window is
		// no longer known.
		return true;
	}
	return false;
}


void
Display::_MessageFinished()
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	// Makes a WaitIdle round in progress count as active, so it goes round again for anything this
	// message set off.
	fImpl->activity++;
}

}	// namespace BPrivate
