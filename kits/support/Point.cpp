/*
 * Clamps and prints points.
 */
#include <Point.h>
#include <Rect.h>

#include <stdio.h>

const BPoint B_ORIGIN(0, 0);

void
BPoint::ConstrainTo(BRect rect)
{
	if (x > rect.right)
		x = rect.right;
	if (x < rect.left)
		x = rect.left;
	if (y > rect.bottom)
		y = rect.bottom;
	// Tested after bottom, so top wins if the rectangle is inverted.
	if (y < rect.top)
		y = rect.top;
}


void
BPoint::PrintToStream() const
{
	printf("BPoint(x:%.0f, y:%.0f)\n", x, y);
}
