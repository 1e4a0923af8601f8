#ifndef _KITS_PIXEL_RECT_H
#define _KITS_PIXEL_RECT_H

#include <SupportDefs.h>

#include <algorithm>

namespace BPrivate {

// Whole pixels of a window's buffer, every edge inclusive; empty when
// left > right or top > bottom.
struct PixelRect {
	static PixelRect Empty() { return PixelRect{0, 0, -1, -1}; }

	int32			left;
	int32			top;
	int32			right;
	int32			bottom;

	bool			IsEmpty() const
						{ return left > right || top > bottom; }
	// Grows to hold other too; an empty one adds nothing.
	void			Include(const PixelRect& other)
					{
						if (other.IsEmpty())
							return;
						if (IsEmpty()) {
							*this = other;
							return;
						}
						left = std::min(left, other.left);
						top = std::min(top, other.top);
						right = std::max(right, other.right);
						bottom = std::max(bottom, other.bottom);
					}
	bool			operator==(const PixelRect& other) const = default;
};

}	// namespace BPrivate

#endif
