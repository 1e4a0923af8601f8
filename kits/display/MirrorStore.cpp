#include "MirrorStore.h"

#include "DamageList.h"

#include <DisplayWindow.h>
#include <OS.h>

#include <algorithm>

namespace BPrivate {

void
MirrorStore::Add(DisplayWindow* window)
{
	std::shared_ptr<WindowMirror> mirror(new WindowMirror);
	mirror->window = window;
	mirror->messenger = window->Messenger();
	mirror->frame = window->Frame();
	mirror->look = window->Look();
	mirror->feel = window->Feel();
	mirror->flags = window->Flags();
	window->GetSizeLimits(mirror->limits);
	mirror->title = window->Title() != NULL ? window->Title() : "";
	mirror->visible = window->IsShown() && !window->IsHidden();
	std::lock_guard<std::mutex> held(fLock);
	fMirrors[window] = mirror;
}


bool
MirrorStore::Remove(DisplayWindow* window)
{
	std::lock_guard<std::mutex> held(fLock);
	auto found = fMirrors.find(window);
	if (found == fMirrors.end())
		return false;
	// Out of the map at once: a new window may come at the same address.
	fGone.push_back(found->second);
	fMirrors.erase(found);
	return true;
}


bool
MirrorStore::Change(DisplayWindow* window)
{
	std::lock_guard<std::mutex> held(fLock);
	auto found = fMirrors.find(window);
	if (found == fMirrors.end())
		return false;
	WindowMirror& mirror = *found->second;
	mirror.frame = window->Frame();
	window->GetSizeLimits(mirror.limits);
	mirror.visible = window->IsShown() && !window->IsHidden();
	mirror.title = window->Title() != NULL ? window->Title() : "";
	mirror.changed = true;
	return true;
}


bool
MirrorStore::Damage(DisplayWindow* window, const uint32* bits, int32 width,
	int32 height, BRect damage)
{
	if (bits == NULL || width <= 0 || height <= 0)
		return false;
	bigtime_t now = system_time();
	std::lock_guard<std::mutex> held(fLock);
	auto found = fMirrors.find(window);
	if (found == fMirrors.end())
		return false;
	WindowMirror& mirror = *found->second;
	const BRect whole(0, 0, width - 1, height - 1);
	if (width != mirror.width || height != mirror.height) {
		mirror.pixels.assign(bits, bits + (size_t)width * height);
		mirror.width = width;
		mirror.height = height;
		mirror.damage.assign(1, whole);
	} else {
		damage = damage & whole;
		if (!damage.IsValid())
			return false;
		// Only the newest pixels matter; what is not yet shown is
		// overwritten.
		const int32 left = (int32)damage.left;
		const int32 count = (int32)damage.right - left + 1;
		for (int32 y = (int32)damage.top; y <= (int32)damage.bottom; y++) {
			const size_t start = (size_t)y * width + left;
			std::copy(bits + start, bits + start + count,
				mirror.pixels.begin() + start);
		}
		DamageList::Add(mirror.damage, damage, WindowMirror::kMostDamage);
	}
	if (!mirror.fresh)
		mirror.flushedAt = now;
	mirror.fresh = true;
	return true;
}


void
MirrorStore::SetWake(std::function<void()> wake)
{
	std::lock_guard<std::mutex> held(fLock);
	fWake = std::move(wake);
	fWakePending = false;
}


void
MirrorStore::Wake()
{
	std::lock_guard<std::mutex> held(fLock);
	if (fHolds > 0) {
		fWakeHeld = true;
		return;
	}
	if (fWakePending || !fWake)
		return;
	fWakePending = true;
	fWake();
}


MirrorStore::Released
MirrorStore::Hold(bool hold)
{
	std::lock_guard<std::mutex> held(fLock);
	if (hold) {
		fHolds++;
		return kNothingAsked;
	}
	if (fHolds == 0 || --fHolds > 0)
		return kNothingAsked;
	// Events and window changes need the main thread, whatever the pixels
	// could do on a window's thread.
	Released asked = kNothingAsked;
	if (fWakeHeld)
		asked = kWakeAsked;
	else if (fShowHeld)
		asked = kShowAsked;
	fWakeHeld = fShowHeld = false;
	return asked;
}


bool
MirrorStore::KeepShowForRelease()
{
	std::lock_guard<std::mutex> held(fLock);
	if (fHolds == 0)
		return false;
	fShowHeld = true;
	return true;
}


void
MirrorStore::TakeForServe(Mirrors& gone, Mirrors& touched)
{
	std::lock_guard<std::mutex> held(fLock);
	fWakePending = false;
	gone.swap(fGone);
	for (auto& entry : fMirrors) {
		WindowMirror& mirror = *entry.second;
		if (!mirror.changed && !mirror.fresh)
			continue;
		if (mirror.changed) {
			mirror.frameWanted = mirror.frame;
			std::copy(mirror.limits, mirror.limits + 4, mirror.limitsWanted);
			mirror.visibleWanted = mirror.visible;
			mirror.titleWanted = mirror.title;
			mirror.changed = false;
		}
		if (mirror.fresh)
			mirror.TakeFresh();
		touched.push_back(entry.second);
	}
}


bool
MirrorStore::TakeFreshPixels(Mirrors& touched)
{
	std::lock_guard<std::mutex> held(fLock);
	if (fHolds > 0 || fWakePending || !fGone.empty())
		return false;
	// Anything but new pixels in windows already up is the main thread's,
	// and so are those pixels then, to keep their order.
	for (auto& entry : fMirrors) {
		const WindowMirror& mirror = *entry.second;
		if (mirror.changed || (mirror.fresh && !mirror.TakesPixelsDirectly()))
			return false;
	}
	for (auto& entry : fMirrors) {
		if (!entry.second->fresh)
			continue;
		entry.second->TakeFresh();
		touched.push_back(entry.second);
	}
	return true;
}


void
MirrorStore::Clear()
{
	std::lock_guard<std::mutex> held(fLock);
	fMirrors.clear();
	fGone.clear();
}


unsigned long
MirrorStore::ShownXid(DisplayWindow* window) const
{
	std::lock_guard<std::mutex> held(fLock);
	auto found = fMirrors.find(window);
	return found != fMirrors.end() ? found->second->xidShown.load() : 0;
}


}	// namespace BPrivate
