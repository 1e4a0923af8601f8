#ifndef _KITS_LINE_ITEM_H
#define _KITS_LINE_ITEM_H

#include "PixelValue.h"

#include <Point.h>

#include <bit>
#include <string.h>

namespace BPrivate {

// One line of a view's line array, in the view's coordinates. Its colour
// is held as the four bytes of the rgb_color read as one integer: stores of
// bytes may alias anything, so a caller's loop adding lines would reload the
// view's fields after each one, and one load beats assembling a pixel there.
struct LineItem {
	BPoint			start;
	BPoint			end;
	uint32			color;

	static uint32	Bits(rgb_color color)
					{
						uint32 bits;
						memcpy(&bits, &color, sizeof(bits));
						return bits;
					}
	uint32			Pixel() const
					{
						// Red, green, blue, alpha from the lowest byte up:
						// reversed and shifted, they are the pixel's.
						if constexpr (std::endian::native == std::endian::little)
							return (__builtin_bswap32(color) >> 8) | 0xff000000u;
						rgb_color value;
						memcpy(&value, &color, sizeof(value));
						return pixel_of(value);
					}
};

}	// namespace BPrivate

#endif
