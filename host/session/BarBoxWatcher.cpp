/*
 * Follows one add-on's item in a window's key menu bar and copies its pixels on request. The
 * constructor remembers the items already there; Find picks the first other one with a submenu and
 * registers with the display. From then on each flush of the window reaches _Flushed, which
 * records under fLock that the box was drawn or has gone and calls the matching handler. Picture
 * relies on those two flags before it reads the window's pixels.
 */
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
	// Once an item is found it stays the one watched: a later call returns true and ignores the
	// handlers it brings.
	if (fItem != NULL)
		return true;
	if (!LockWindow())
		return false;
	BMenuBar* bar = fWindow->KeyMenuBar();
	BMenuItem* found = NULL;
	for (int32 i = 0; bar != NULL && i < bar->CountItems(); i++) {
		BMenuItem* item = bar->ItemAt(i);
		// Own items are told by address alone; the remembered pointers are never followed.
		if (fOwnItems.count(item) == 0 && item->Submenu() != NULL) {
			found = item;
			break;
		}
	}
	if (found != NULL) {
		// Bar, item and handlers are set before the watcher is registered, as _Flushed uses them
		// without a check of bar or item.
		fBar = bar;
		fItem = found;
		fChanged = std::move(changed);
		fGone = std::move(gone);
		fWatching = true;
		BPrivate::Display::Default().SetFlushWatcher(
			[this](BWindow* window, const uint32*, int32 width, int32 height,
				BRect damage) {
				if (window == fWindow)
					_Flushed(width, height, damage);
			});
	}
	fWindow->Unlock();
	return found != NULL;
}


void
BarBoxWatcher::Stop()
{
	// A watcher that found nothing must not clear the display's watcher, and the destructor's call
	// after an earlier Stop does nothing.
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
	{
		// fLock is let go before the window is locked. _Flushed takes fLock with the window
		// already locked, so holding both here in the other order could deadlock.
		std::lock_guard<std::mutex> guard(fLock);
		if (!fDrawn || fGoneSeen)
			return false;
	}
	if (!LockWindow())
		return false;
	bool found = false;
	BRect box;
	int32 bitsWidth = fWindow->_BitsWidth();
	// The item may have left since the last flush. Its place in the bar is checked first because
	// _Box reads the item's frame.
	if (fWindow->KeyMenuBar() == fBar && fBar->IndexOf(fItem) >= 0
		&& _Box(bitsWidth, fWindow->_BitsHeight(), &box)) {
		int32 left = (int32)box.left;
		int32 top = (int32)box.top;
		*width = box.IntegerWidth() + 1;
		*height = box.IntegerHeight() + 1;
		pixels->resize((size_t)*width * *height);
		const uint32* bits = fWindow->_Bits();
		for (int32 y = 0; y < *height; y++) {
			const uint32* row = bits + (size_t)(top + y) * bitsWidth + left;
			uint32* into = pixels->data() + (size_t)y * *width;
			// The top byte is set to opaque whatever the window keeps there.
			for (int32 x = 0; x < *width; x++)
				into[x] = row[x] | 0xff000000u;
		}
		found = true;
	}
	fWindow->Unlock();
	return found;
}


bool
BarBoxWatcher::_Box(int32 width, int32 height, BRect* box) const
{
	// The content the item asked for: its frame without the bar's padding.
	BRect frame = fItem->Frame();
	BRect barFrame = fBar->Frame();
	const BPrivate::MenuPadding& padding = BPrivate::kRowPadding;
	int32 left = (int32)floorf(barFrame.left + frame.left + padding.left);
	int32 top = (int32)floorf(barFrame.top + frame.top + padding.top);
	// A BRect's width is one less than its pixels: a frame from 10 to 59 has Width() 49 and covers
	// 50. With 5 of padding on either side, 40 would remain.
	int32 boxWidth = (int32)lroundf(
		frame.Width() + 1 - padding.left - padding.right);
	int32 boxHeight = (int32)lroundf(
		frame.Height() + 1 - padding.top - padding.bottom);
	// A box partly outside is refused, not clipped, so Picture's copy stays within the window's
	// pixels.
	if (boxWidth <= 0 || boxHeight <= 0 || left < 0 || top < 0
		|| left + boxWidth > width || top + boxHeight > height)
		return false;
	*box = BRect(left, top, left + boxWidth - 1, top + boxHeight - 1);
	return true;
}


void
BarBoxWatcher::_Flushed(int32 width, int32 height, BRect damage)
{
	// The flushing thread holds the window's lock: the bar may be read.
	{
		std::lock_guard<std::mutex> guard(fLock);
		// Gone is final: its handler runs once, and an item put back later is not followed.
		if (fGoneSeen)
			return;
	}
	if (fWindow->KeyMenuBar() != fBar || fBar->IndexOf(fItem) < 0) {
		{
			std::lock_guard<std::mutex> guard(fLock);
			fGoneSeen = true;
		}
		// Called with fLock released, so that the handler can ask IsGone() without blocking on it.
		if (fGone)
			fGone();
		return;
	}
	BRect box;
	// A flush that misses the box says nothing new about it and must not wake the handler.
	if (!_Box(width, height, &box) || !(box & damage).IsValid())
		return;
	{
		std::lock_guard<std::mutex> guard(fLock);
		fDrawn = true;
	}
	if (fChanged)
		fChanged();
}
