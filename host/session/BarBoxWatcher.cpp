#include "session/BarBoxWatcher.h"

#include <Display.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Window.h>

#include "MenuPrivate.h"

#include <cmath>


BarBoxWatcher::BarBoxWatcher(BWindow* window)
	:
	fWindow(window),
	fWindowMessenger(window),
	fBar(NULL),
	fItem(NULL),
	fWidth(0),
	fHeight(0),
	fDrawn(false),
	fGoneSeen(false),
	fWatching(false)
{
	if (fWindow->Lock()) {
		if (BMenuBar* bar = fWindow->KeyMenuBar()) {
			for (int32 i = 0; i < bar->CountItems(); i++)
				fOwnItems.insert(bar->ItemAt(i));
		}
		fWindow->Unlock();
	}
}


BarBoxWatcher::~BarBoxWatcher()
{
	Stop();
}


bool
BarBoxWatcher::Find(Handler changed, Handler gone)
{
	if (fItem != NULL)
		return true;
	if (!LockWindow())
		return false;
	BMenuBar* bar = fWindow->KeyMenuBar();
	BMenuItem* found = NULL;
	for (int32 i = 0; bar != NULL && i < bar->CountItems(); i++) {
		BMenuItem* item = bar->ItemAt(i);
		if (fOwnItems.count(item) == 0 && item->Submenu() != NULL) {
			found = item;
			break;
		}
	}
	if (found != NULL) {
		fBar = bar;
		fItem = found;
		fChanged = std::move(changed);
		fGone = std::move(gone);
		fWatching = true;
		BPrivate::Display::Default().SetFlushWatcher(
			[this](BWindow* window, const uint32* bits, int32 width,
				int32 height, BRect damage) {
				if (window == fWindow)
					_Flushed(bits, width, height, damage);
			});
	}
	fWindow->Unlock();
	return found != NULL;
}


void
BarBoxWatcher::Stop()
{
	if (!fWatching)
		return;
	fWatching = false;
	BPrivate::Display::Default().SetFlushWatcher({});
}


bool
BarBoxWatcher::IsGone() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fGoneSeen;
}


bool
BarBoxWatcher::Picture(std::vector<uint32>* pixels, int32* width,
	int32* height) const
{
	std::lock_guard<std::mutex> guard(fLock);
	if (!fDrawn)
		return false;
	*pixels = fPixels;
	*width = fWidth;
	*height = fHeight;
	return true;
}


void
BarBoxWatcher::_Flushed(const uint32* bits, int32 width, int32 height,
	BRect damage)
{
	// The flushing thread holds the window's lock: the bar may be read.
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fGoneSeen)
			return;
	}
	if (fWindow->KeyMenuBar() != fBar || fBar->IndexOf(fItem) < 0) {
		{
			std::lock_guard<std::mutex> guard(fLock);
			fGoneSeen = true;
		}
		if (fGone)
			fGone();
		return;
	}
	// The content the item asked for: its frame without the bar's padding.
	BRect frame = fItem->Frame();
	BRect barFrame = fBar->Frame();
	const BPrivate::MenuPadding& padding = BPrivate::kRowPadding;
	int32 left = (int32)floorf(barFrame.left + frame.left + padding.left);
	int32 top = (int32)floorf(barFrame.top + frame.top + padding.top);
	int32 boxWidth = (int32)lroundf(
		frame.Width() + 1 - padding.left - padding.right);
	int32 boxHeight = (int32)lroundf(
		frame.Height() + 1 - padding.top - padding.bottom);
	if (boxWidth <= 0 || boxHeight <= 0 || left < 0 || top < 0
		|| left + boxWidth > width || top + boxHeight > height)
		return;
	BRect box(left, top, left + boxWidth - 1, top + boxHeight - 1);
	if (!(box & damage).IsValid())
		return;

	bool changed = false;
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fWidth != boxWidth || fHeight != boxHeight) {
			fPixels.assign((size_t)boxWidth * boxHeight, 0);
			fWidth = boxWidth;
			fHeight = boxHeight;
			changed = true;
		}
		for (int32 y = 0; y < boxHeight; y++) {
			const uint32* row = bits + (size_t)(top + y) * width + left;
			uint32* into = fPixels.data() + (size_t)y * boxWidth;
			for (int32 x = 0; x < boxWidth; x++) {
				uint32 pixel = row[x] | 0xff000000u;
				if (into[x] != pixel) {
					into[x] = pixel;
					changed = true;
				}
			}
		}
		changed = changed || !fDrawn;
		fDrawn = true;
	}
	if (changed && fChanged)
		fChanged();
}
