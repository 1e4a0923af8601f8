#ifndef _KITS_PIXEL_OPS_H
#define _KITS_PIXEL_OPS_H

#include "PixelValue.h"

#include <GraphicsDefs.h>
#include <InterfaceDefs.h>

#include <algorithm>
#include <cmath>
#include <string.h>

// Inline: the painters call these for every pixel.
namespace BPrivate {

static inline int32
round_edge(float value)
{
	return (int32)std::floor(value + 0.5f);
}


// A row of count pixels in one value: eight at a time in 64-bit stores,
// which the compiler pairs, where a plain loop would go one by one.
static inline void
fill_row(uint32* row, int32 count, uint32 value)
{
	const uint64 two = ((uint64)value << 32) | value;
	for (; count >= 8; count -= 8, row += 8) {
		memcpy(row, &two, 8);
		memcpy(row + 2, &two, 8);
		memcpy(row + 4, &two, 8);
		memcpy(row + 6, &two, 8);
	}
	for (; count > 0; count--)
		*row++ = value;
}


// color over the pixel old, with coverage alpha out of 255.
static inline uint32
blend(uint32 old, rgb_color color, uint32 alpha)
{
	uint32 r = (color.red * alpha + ((old >> 16) & 0xff) * (255 - alpha) + 127)
		/ 255;
	uint32 g = (color.green * alpha + ((old >> 8) & 0xff) * (255 - alpha) + 127)
		/ 255;
	uint32 b = (color.blue * alpha + (old & 0xff) * (255 - alpha) + 127) / 255;
	return 0xff000000u | (r << 16) | (g << 8) | b;
}


// A premultiplied 0xAARRGGBB pixel over the pixel old.
static inline uint32
over(uint32 old, uint32 color)
{
	uint32 alpha = color >> 24;
	if (alpha == 0)
		return old;
	uint32 result = 0xff000000u;
	for (int shift = 0; shift < 24; shift += 8) {
		uint32 channel = ((color >> shift) & 0xff)
			+ ((((old >> shift) & 0xff) * (255 - alpha) + 127) / 255);
		result |= std::min(channel, (uint32)255) << shift;
	}
	return result;
}


static inline bool
pattern_bit(const pattern& p, int32 x, int32 y)
{
	return (p.data[y & 7] >> (7 - (x & 7))) & 1;
}

}	// namespace BPrivate

#endif
