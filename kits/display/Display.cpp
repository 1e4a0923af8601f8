#include <Display.h>

#include "DesktopScale.h"
#include "HeadlessBackend.h"
#include "PngWriter.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <MenuTracker.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>

namespace BPrivate {

static const uint32 kSyncWhat = '_DSY';
static const char* const kSyncField = "_display:sync";
static const int32 kMaxIdleRounds = 100;

struct Display::Surface {
	BWindow*			window;
	BMessenger			messenger;
	BRect				frame;
	window_feel			feel;
	bool				hidden;
	bool				shown;
	std::vector<uint32>	pixels;
	int32				width;
	int32				height;
	uint64				syncHandled;
};

namespace {

struct Delivery {
	BMessenger	target;
	BMessage	message;
};

}

struct Display::Impl {
	mutable std::mutex		lock;
	std::condition_variable	changed;
	std::mutex				idleLock;
	std::unique_ptr<DisplayBackend> backend;
	int32					screenWidth = 1024;
	int32					screenHeight = 768;
	int32					pictureScale = 1;

	// Creation order; and stacking, back to front.
	std::vector<Surface*>	windows;
	std::vector<Surface*>	stack;

	BPoint					pointer;
	uint32					buttons = 0;
	// The window that had the press while a button is held.
	BWindow*				pressed = nullptr;
	// The window last under the pointer, told when the pointer leaves it.
	BWindow*				under = nullptr;

	uint64					activity = 0;
	uint64					syncSequence = 0;

	Surface*				Find(BWindow* window) const
	{
		for (Surface* surface : windows) {
			if (surface->window == window)
				return surface;
		}
		return nullptr;
	}

	Surface*				WindowAtPoint(BPoint where) const
	{
		for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
			Surface* surface = *it;
			if (!surface->shown || surface->hidden)
				continue;
			const BRect& frame = surface->frame;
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
		delivery.message.AddPoint("where", BPoint(screen.x - surface->frame.left,
			screen.y - surface->frame.top));
		delivery.message.AddPoint("screen_where", screen);
		delivery.message.AddInt32("buttons", (int32)buttons);
		out.push_back(delivery);
	}

	BPoint					Pointer() const
	{
		BPoint where = pointer;
		uint32 ignored;
		if (backend)
			backend->QueryPointer(&where, &ignored);
		return where;
	}
};

// Modal windows over floating ones over normal ones.
static int
layer_of(window_feel feel)
{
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
	return (int32)std::floor(value + 0.5f);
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
		fImpl->backend->WindowAdded(surface->window);
		fImpl->backend->WindowChanged(surface->window);
		if (!surface->pixels.empty()) {
			fImpl->backend->WindowFlushed(surface->window, surface->pixels.data(),
				surface->width, surface->height);
		}
	}
}

DisplayBackend*
Display::Backend() const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	return fImpl->backend.get();
}

void
Display::SetScreenSize(int32 width, int32 height)
{
	if (width < 1 || height < 1)
		return;
	std::lock_guard<std::mutex> held(fImpl->lock);
	fImpl->screenWidth = width;
	fImpl->screenHeight = height;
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
	return fImpl->windows[index]->window;
}

std::vector<BWindow*>
Display::WindowsBackToFront() const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	std::vector<BWindow*> result;
	for (Surface* surface : fImpl->stack)
		result.push_back(surface->window);
	return result;
}

BPoint
Display::PointerPosition() const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	return fImpl->Pointer();
}

uint32
Display::PointerButtons() const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	uint32 buttons = fImpl->buttons;
	BPoint ignored;
	if (fImpl->backend)
		fImpl->backend->QueryPointer(&ignored, &buttons);
	return buttons;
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
		Surface* target = fImpl->pressed ? fImpl->Find(fImpl->pressed)
			: fImpl->WindowAtPoint(where);
		if (fImpl->pressed == nullptr && fImpl->under != nullptr
			&& (target == nullptr || target->window != fImpl->under)) {
			Surface* left = fImpl->Find(fImpl->under);
			if (left != nullptr) {
				Impl::AddMouse(deliveries, left, B_MOUSE_MOVED, where,
					fImpl->buttons);
			}
		}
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
	{
		std::lock_guard<std::mutex> held(fImpl->lock);
		uint32 added = buttons & ~fImpl->buttons;
		if (added == 0)
			return;
		firstPress = fImpl->buttons == 0;
		fImpl->buttons |= added;
		Surface* target = fImpl->pressed ? fImpl->Find(fImpl->pressed)
			: fImpl->WindowAtPoint(fImpl->pointer);
		if (fImpl->pressed == nullptr && target != nullptr)
			fImpl->pressed = target->window;
		if (target != nullptr) {
			Impl::AddMouse(deliveries, target, B_MOUSE_DOWN, fImpl->pointer,
				fImpl->buttons);
			pressedWindow = target->window;
		}
		pressedWhere = fImpl->pointer;
	}
	if (firstPress)
		BPrivate::MenuTracker::NoticePress(pressedWindow, pressedWhere);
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

void
Display::TurnWheel(float deltaX, float deltaY)
{
	std::vector<Delivery> deliveries;
	{
		std::lock_guard<std::mutex> held(fImpl->lock);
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
		uint64 activityBefore = fImpl->activity;
		uint64 sequence = ++fImpl->syncSequence;
		std::vector<Delivery> deliveries;
		std::vector<BWindow*> waiting;
		for (Surface* surface : fImpl->windows) {
			if (!surface->shown)
				continue;
			Delivery delivery;
			delivery.target = surface->messenger;
			delivery.message.what = kSyncWhat;
			delivery.message.AddInt64(kSyncField, (int64)sequence);
			deliveries.push_back(delivery);
			waiting.push_back(surface->window);
		}
		held.unlock();
		std::vector<bool> sent;
		for (Delivery& delivery : deliveries)
			sent.push_back(delivery.target.SendMessage(&delivery.message) == B_OK);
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
		if (fImpl->activity == activityBefore)
			break;
	}
}

void
Display::Compose(std::vector<uint32>& pixels, int32* width,
	int32* height) const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	const int32 screenWidth = fImpl->screenWidth;
	const int32 screenHeight = fImpl->screenHeight;
	rgb_color desktop = ui_color(B_DESKTOP_COLOR);
	uint32 background = 0xff000000u | ((uint32)desktop.red << 16)
		| ((uint32)desktop.green << 8) | desktop.blue;
	pixels.assign((size_t)screenWidth * screenHeight, background);
	for (Surface* surface : fImpl->stack) {
		if (!surface->shown || surface->hidden || surface->pixels.empty())
			continue;
		int32 left = round_edge(surface->frame.left);
		int32 top = round_edge(surface->frame.top);
		int32 x0 = std::max(left, (int32)0);
		int32 y0 = std::max(top, (int32)0);
		int32 x1 = std::min(left + surface->width, screenWidth);
		int32 y1 = std::min(top + surface->height, screenHeight);
		for (int32 y = y0; y < y1; y++) {
			const uint32* source = surface->pixels.data()
				+ (size_t)(y - top) * surface->width + (x0 - left);
			uint32* target = pixels.data() + (size_t)y * screenWidth + x0;
			for (int32 x = x0; x < x1; x++)
				*target++ = *source++ | 0xff000000u;
		}
	}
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
	Compose(pixels, &width, &height);
	return PngWriter::Write(path, pixels.data(), width, height, PictureScale());
}

void
Display::_AddWindow(BWindow* window)
{
	if (window == NULL)
		return;
	BMessenger messenger(NULL, window);
	std::lock_guard<std::mutex> held(fImpl->lock);
	if (fImpl->Find(window) != nullptr)
		return;
	Surface* surface = new Surface;
	surface->window = window;
	surface->messenger = messenger;
	surface->frame = window->fFrame;
	surface->feel = window->fFeel;
	surface->hidden = window->fHidden;
	surface->shown = window->fShown;
	surface->width = surface->height = 0;
	surface->syncHandled = 0;
	fImpl->windows.push_back(surface);
	// New windows start behind the others of their layer until shown.
	auto position = fImpl->stack.begin();
	while (position != fImpl->stack.end()
		&& layer_of((*position)->feel) < layer_of(surface->feel))
		++position;
	fImpl->stack.insert(position, surface);
	fImpl->activity++;
	fImpl->backend->WindowAdded(window);
}

void
Display::_RemoveWindow(BWindow* window)
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	Surface* surface = fImpl->Find(window);
	if (surface == nullptr)
		return;
	fImpl->windows.erase(std::find(fImpl->windows.begin(),
		fImpl->windows.end(), surface));
	fImpl->stack.erase(std::find(fImpl->stack.begin(), fImpl->stack.end(),
		surface));
	if (fImpl->pressed == window)
		fImpl->pressed = nullptr;
	if (fImpl->under == window)
		fImpl->under = nullptr;
	delete surface;
	fImpl->activity++;
	fImpl->changed.notify_all();
	fImpl->backend->WindowRemoved(window);
}

void
Display::_WindowChanged(BWindow* window)
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	Surface* surface = fImpl->Find(window);
	if (surface == nullptr)
		return;
	bool wasVisible = surface->shown && !surface->hidden;
	surface->frame = window->fFrame;
	surface->feel = window->fFeel;
	surface->hidden = window->fHidden;
	surface->shown = window->fShown;
	bool visible = surface->shown && !surface->hidden;
	if (visible && !wasVisible) {
		// A window that appears goes to the front of its layer.
		auto& stack = fImpl->stack;
		stack.erase(std::find(stack.begin(), stack.end(), surface));
		auto position = stack.begin();
		while (position != stack.end()
			&& layer_of((*position)->feel) <= layer_of(surface->feel))
			++position;
		stack.insert(position, surface);
		fImpl->activity++;
	}
	fImpl->backend->WindowChanged(window);
}

void
Display::_WindowFlushed(BWindow* window, const uint32* bits, int32 width,
	int32 height)
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	Surface* surface = fImpl->Find(window);
	if (surface == nullptr || bits == NULL || width < 0 || height < 0)
		return;
	surface->pixels.assign(bits, bits + (size_t)width * height);
	surface->width = width;
	surface->height = height;
	fImpl->backend->WindowFlushed(window, bits, width, height);
}

bool
Display::_MessageHandled(BWindow* window, const BMessage* message)
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	int64 sequence;
	if (message != NULL && message->what == kSyncWhat
		&& message->FindInt64(kSyncField, &sequence) == B_OK) {
		Surface* surface = fImpl->Find(window);
		if (surface != nullptr && (uint64)sequence > surface->syncHandled)
			surface->syncHandled = (uint64)sequence;
		fImpl->changed.notify_all();
		return true;
	}
	return false;
}

void
Display::_MessageFinished()
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	fImpl->activity++;
}

}	// namespace BPrivate
