/*
 * Arithmetic on rectangles by their four edges. InsetBy, OffsetBy and OffsetTo do the work; the
 * Self forms call them and return the object for chaining, the Copy forms apply them to a copy.
 * Edges are never reordered, so a result can be invalid, and callers tell by IsValid().
 */
#include <Rect.h>

#include <algorithm>
#include <cmath>
#include <stdio.h>

void
BRect::PrintToStream() const
{
	printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", left, top, right, bottom);
}


// Negative values enlarge. Insetting by more than half the size crosses the edges: 0 to 10 by 6
// gives 6 to 4.
void
BRect::InsetBy(float dx, float dy)
{
	left += dx;
	right -= dx;
	top += dy;
	bottom -= dy;
}


void
BRect::OffsetBy(float dx, float dy)
{
	left += dx;
	right += dx;
	top += dy;
	bottom += dy;
}


void
BRect::OffsetTo(float x, float y)
{
	// The far edges come first, as they need the old left and top: 10 to 43 moved to 0 gives 0 to
	// 33.
	right = x + right - left;
	bottom = y + bottom - top;
	left = x;
	top = y;
}


BRect&
BRect::InsetBySelf(float dx, float dy)
{
	InsetBy(dx, dy);
	return *this;
}


BRect&
BRect::OffsetBySelf(float dx, float dy)
{
	OffsetBy(dx, dy);
	return *this;
}


BRect&
BRect::OffsetToSelf(float x, float y)
{
	OffsetTo(x, y);
	return *this;
}


BRect
BRect::InsetByCopy(float dx, float dy) const
{
	BRect copy(*this);
	copy.InsetBy(dx, dy);
	return copy;
}


BRect
BRect::OffsetByCopy(float dx, float dy) const
{
	BRect copy(*this);
	copy.OffsetBy(dx, dy);
	return copy;
}


BRect
BRect::OffsetToCopy(float x, float y) const
{
	BRect copy(*this);
	copy.OffsetTo(x, y);
	return copy;
}


bool
BRect::operator==(BRect other) const
{
	return left == other.left && top == other.top && right == other.right
		&& bottom == other.bottom;
}


bool
BRect::operator!=(BRect other) const
{
	return !(*this == other);
}


// Without overlap the result is invalid: 0 to 10 and 20 to 30 give left 20, right 10.
BRect
BRect::operator&(BRect other) const
{
	return BRect(std::max(left, other.left), std::max(top, other.top),
		std::min(right, other.right), std::min(bottom, other.bottom));
}


BRect
BRect::operator|(BRect other) const
{
	// An invalid rectangle is empty and must not stretch the union.
	if (!IsValid())
		return other;
	if (!other.IsValid())
		return *this;
	return BRect(std::min(left, other.left), std::min(top, other.top),
		std::max(right, other.right), std::max(bottom, other.bottom));
}


// Rounds the distance up, not the pixel count: 0 to 33 gives 33, 0 to 33.2 gives 34.
int32
BRect::IntegerWidth() const
{
	return (int32)std::ceil(right - left);
}


int32
BRect::IntegerHeight() const
{
	return (int32)std::ceil(bottom - top);
}


bool
BRect::Intersects(BRect rect) const
{
	if (!IsValid() || !rect.IsValid())
		return false;
	// Edges are inclusive, so rectangles sharing just an edge intersect.
	return !(rect.left > right || rect.right < left || rect.top > bottom
		|| rect.bottom < top);
}


bool
BRect::Contains(BPoint point) const
{
	return point.x >= left && point.x <= right && point.y >= top
		&& point.y <= bottom;
}


bool
BRect::Contains(BRect rect) const
{
	return rect.left >= left && rect.right <= right && rect.top >= top
		&& rect.bottom <= bottom;
}
