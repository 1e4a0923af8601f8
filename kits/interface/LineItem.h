#ifndef _KITS_LINE_ITEM_H
#define _KITS_LINE_ITEM_H

#include <GraphicsDefs.h>
#include <Point.h>

namespace BPrivate {

// One line of a view's line array, in the view's coordinates.
struct LineItem {
	BPoint			start;
	BPoint			end;
	rgb_color		color;
};

}	// namespace BPrivate

#endif
