#ifndef _KITS_PIXEL_VALUE_H
#define _KITS_PIXEL_VALUE_H

#include <GraphicsDefs.h>

namespace BPrivate {

// A colour as a window's 32-bit pixel, opaque.
inline constexpr uint32
pixel_of(rgb_color color)
{
	return 0xff000000u | ((uint32)color.red << 16) | ((uint32)color.green << 8)
		| color.blue;
}

}	// namespace BPrivate

#endif
