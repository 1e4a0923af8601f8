#ifndef _KITS_LINE_ITEM_H
#define _KITS_LINE_ITEM_H

#include "PixelValue.h"

#include <Point.h>

namespace BPrivate {

// One line of a view's line array, in the view's coordinates, with its
// colour as the window's pixel value. Held as an integer, not as the colour's
// four bytes: stores of bytes may alias anything, so a caller's loop adding
// lines would reload the view's fields after each one.
struct LineItem {
	BPoint			start;
	BPoint			end;
	uint32			pixel;
};

}	// namespace BPrivate

#endif
