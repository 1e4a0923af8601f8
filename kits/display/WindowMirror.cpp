/*
 * Carries a window's newest pixels from the copy its own thread fills into the frame that gets
 * shown, and tracks which parts of that frame are still to go up. While the size holds, TakeFresh
 * copies only the damaged areas; otherwise it takes the whole picture.
 */
#include "WindowMirror.h"

#include "DamageList.h"

#include <algorithm>

namespace BPrivate {

static void
copy_area(const std::vector<uint32>& from, std::vector<uint32>& to, int32 width,
	const BRect& area)
{
	const int32 left = (int32)area.left;
	// BRect edges are inclusive: left 2 and right 5 make 4 pixels.
	const int32 count = (int32)area.right - left + 1;
	for (int32 y = (int32)area.top; y <= (int32)area.bottom; y++) {
		const size_t start = (size_t)y * width + left;
		std::copy(from.begin() + start, from.begin() + start + count,
			to.begin() + start);
	}
}


void
WindowMirror::DamageAll()
{
	frameDamage.clear();
	if (frameWidth > 0 && frameHeight > 0)
		frameDamage.push_back(BRect(0, 0, frameWidth - 1, frameHeight - 1));
}


bool
WindowMirror::HasFrameToShow() const
{
	return !frameDamage.empty() && sdl != nullptr && shownNow
		&& !frameBits.empty();
}


BRect
WindowMirror::ShownArea() const
{
	return BRect(0, 0, std::min(frameWidth, (int32)w) - 1,
		std::min(frameHeight, (int32)h) - 1);
}


bigtime_t
WindowMirror::TakeFlushedAt()
{
	bigtime_t at = frameFlushedAt;
	frameFlushedAt = 0;
	return at;
}


bool
WindowMirror::TakesPixelsDirectly() const
{
	return direct && sdl != nullptr && shownNow && frameWidth == width
		&& frameHeight == height;
}


void
WindowMirror::TakeFresh()
{
	if (frameWidth != width || frameHeight != height) {
		frameBits = pixels;
		frameWidth = width;
		frameHeight = height;
		DamageAll();
	} else {
		for (const BRect& area : damage) {
			copy_area(pixels, frameBits, width, area);
			DamageList::Add(frameDamage, area, kMostDamage);
		}
	}
	damage.clear();
	// An earlier flush still waiting to be shown keeps its time, so the delay counts from the
	// oldest one.
	if (frameFlushedAt == 0)
		frameFlushedAt = flushedAt;
	fresh = false;
}

}	// namespace BPrivate
