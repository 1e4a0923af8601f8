#ifndef _KITS_COLOR_SHADE_H
#define _KITS_COLOR_SHADE_H

#include <GraphicsDefs.h>

#include <algorithm>

namespace BPrivate {

// The controls' shades of a colour: each channel times numerator over
// denominator, kept within 255 when it lightens.
inline rgb_color
shade(rgb_color color, int32 numerator, int32 denominator)
{
	return make_color(std::min(255, color.red * numerator / denominator),
		std::min(255, color.green * numerator / denominator),
		std::min(255, color.blue * numerator / denominator));
}

}	// namespace BPrivate

#endif
