#include "Painter.h"

#include "PixelOps.h"

#include <algorithm>
#include <stdlib.h>
#include <string.h>

namespace BPrivate {

bool
Painter::_Area(BRect rect, PixelRect* area) const
{
	const PixelRect& clip = fCanvas.Clip();
	area->left = std::max(round_edge(rect.left), clip.left);
	area->top = std::max(round_edge(rect.top), clip.top);
	area->right = std::min(round_edge(rect.right), clip.right);
	area->bottom = std::min(round_edge(rect.bottom), clip.bottom);
	return !area->IsEmpty();
}


void
Painter::_Plot(int32 x, int32 y, const pattern& p)
{
	const PixelRect& clip = fCanvas.Clip();
	if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom)
		return;
	uint32& target = fCanvas.Row(y)[x];
	bool high = pattern_bit(p, x, y);
	switch (fDrawingMode) {
		case B_OP_OVER:
			// Low pixels of a pattern let the background through.
			if (high)
				target = pixel_of(fHighColor);
			break;
		case B_OP_ERASE:
			if (high)
				target = pixel_of(fLowColor);
			break;
		case B_OP_INVERT:
			if (high)
				target = (~target & 0x00ffffffu) | 0xff000000u;
			break;
		case B_OP_ALPHA:
		{
			rgb_color color = high ? fHighColor : fLowColor;
			target = blend(target, color, color.alpha);
			break;
		}
		default:
			target = pixel_of(high ? fHighColor : fLowColor);
			break;
	}
}


void
Painter::FillPixels(BRect rect, rgb_color color)
{
	PixelRect area;
	if (_Area(rect, &area))
		_FillArea(area, pixel_of(color));
}


void
Painter::_FillArea(const PixelRect& area, uint32 value)
{
	for (int32 y = area.top; y <= area.bottom; y++)
		fill_row(fCanvas.Row(y) + area.left, area.right - area.left + 1, value);
	fCanvas.Touch(area.left, area.top, area.right, area.bottom);
}


void
Painter::FillRect(BRect rect, const pattern& p)
{
	if (fDrawingMode == B_OP_COPY && (p == B_SOLID_HIGH || p == B_SOLID_LOW)) {
		FillPixels(rect, p == B_SOLID_LOW ? fLowColor : fHighColor);
		return;
	}
	PixelRect area;
	if (!_Area(rect, &area))
		return;
	for (int32 y = area.top; y <= area.bottom; y++) {
		for (int32 x = area.left; x <= area.right; x++)
			_Plot(x, y, p);
	}
	fCanvas.Touch(area.left, area.top, area.right, area.bottom);
}


void
Painter::StrokeRect(BRect rect, const pattern& p)
{
	int32 left = round_edge(rect.left);
	int32 top = round_edge(rect.top);
	int32 right = round_edge(rect.right);
	int32 bottom = round_edge(rect.bottom);
	if (left > right || top > bottom)
		return;
	if (fDrawingMode == B_OP_COPY && (p == B_SOLID_HIGH || p == B_SOLID_LOW)) {
		// The frame of every box: four spans, each clipped once, with no
		// rounding or pattern on the way.
		const uint32 value = pixel_of(
			p == B_SOLID_LOW ? fLowColor : fHighColor);
		const PixelRect& clip = fCanvas.Clip();
		const PixelRect edges[4] = {
			{left, top, right, top},
			{left, bottom, right, bottom},
			{left, top + 1, left, bottom - 1},
			{right, top + 1, right, bottom - 1},
		};
		for (const PixelRect& edge : edges) {
			PixelRect area{std::max(edge.left, clip.left),
				std::max(edge.top, clip.top), std::min(edge.right, clip.right),
				std::min(edge.bottom, clip.bottom)};
			if (!area.IsEmpty())
				_FillArea(area, value);
		}
		return;
	}
	FillRect(BRect(left, top, right, top), p);
	if (bottom > top)
		FillRect(BRect(left, bottom, right, bottom), p);
	if (bottom - top >= 2) {
		FillRect(BRect(left, top + 1, left, bottom - 1), p);
		if (right > left)
			FillRect(BRect(right, top + 1, right, bottom - 1), p);
	}
}


void
Painter::StrokeLine(BPoint start, BPoint end, const pattern& p)
{
	_DrawLine(start, end, &p, pixel_of(fHighColor));
}


void
Painter::_DrawLine(BPoint a, BPoint b, const pattern* p, uint32 value)
{
	const PixelRect& clip = fCanvas.Clip();
	int32 x0 = round_edge(a.x);
	int32 y0 = round_edge(a.y);
	int32 x1 = round_edge(b.x);
	int32 y1 = round_edge(b.y);
	// Lines here are short; a cheap test keeps wild coordinates from
	// walking millions of pixels outside the buffer.
	if ((x0 < clip.left && x1 < clip.left)
		|| (x0 > clip.right && x1 > clip.right)
		|| (y0 < clip.top && y1 < clip.top)
		|| (y0 > clip.bottom && y1 > clip.bottom))
		return;
	int64 dx = std::abs((int64)x1 - x0);
	int64 dy = -std::abs((int64)y1 - y0);
	int32 sx = x0 < x1 ? 1 : -1;
	int32 sy = y0 < y1 ? 1 : -1;
	int64 error = dx + dy;
	// Whatever the line touches lies in its box, clipped.
	fCanvas.Touch(std::max(std::min(x0, x1), clip.left),
		std::max(std::min(y0, y1), clip.top),
		std::min(std::max(x0, x1), clip.right),
		std::min(std::max(y0, y1), clip.bottom));
	while (true) {
		if (p != NULL)
			_Plot(x0, y0, *p);
		else if (x0 >= clip.left && x0 <= clip.right && y0 >= clip.top
			&& y0 <= clip.bottom)
			fCanvas.Row(y0)[x0] = value;
		if (x0 == x1 && y0 == y1)
			break;
		int64 twice = 2 * error;
		if (twice >= dy) {
			error += dy;
			x0 += sx;
		}
		if (twice <= dx) {
			error += dx;
			y0 += sy;
		}
	}
}


// floor(value + 0.5) without the library's general rounding, for the
// coordinates drawing meets; false for those far outside any buffer.
static inline bool
quick_round(float value, int32* result)
{
	float shifted = value + 0.5f;
	if (!(shifted > -1073741824.0f && shifted < 1073741824.0f))
		return false;
	int32 truncated = (int32)shifted;
	*result = truncated - ((float)truncated > shifted ? 1 : 0);
	return true;
}


// Single pixels, the commonest lines of all, in a run that calls nothing so
// that its values stay in registers. Pixel x covers [x - 0.5, x + 0.5) of
// the view's coordinates; the clip's edges are never negative, so inside it
// truncation is floor, and whatever lies outside (NaN too) is skipped.
namespace {
struct PointRun {
	const float		clipLeft;
	const float		clipTop;
	const float		clipRight;
	const float		clipBottom;
	const float		x;
	const float		y;
	uint32* const	bits;
	const int32		stride;
	int32			left;
	int32			top;
	int32			right = -1;
	int32			bottom = -1;

	PointRun(const PixelRect& clip, BPoint origin, uint32* bits, int32 stride)
		:
		clipLeft(clip.left), clipTop(clip.top), clipRight(clip.right + 1),
		clipBottom(clip.bottom + 1), x(origin.x + 0.5f), y(origin.y + 0.5f),
		bits(bits), stride(stride), left(clip.right + 1), top(clip.bottom + 1)
	{
	}

	// From items[i] on, up to the first item that is not a single pixel;
	// returns its index (or count).
	size_t Plot(const LineItem* items, size_t i, size_t count)
	{
		int32 l = left, t = top, r = right, b = bottom;
		for (; i < count; i++) {
			const LineItem& item = items[i];
			// Compared as bits: a -0 against a 0 goes the general way,
			// which draws the same pixel.
			static_assert(sizeof(BPoint) == sizeof(uint64));
			uint64 start, end;
			memcpy(&start, &item.start, sizeof(start));
			memcpy(&end, &item.end, sizeof(end));
			if (start != end)
				break;
			const float px = item.start.x + x;
			const float py = item.start.y + y;
			if (!(px >= clipLeft && px < clipRight && py >= clipTop
					&& py < clipBottom))
				continue;
			const int32 column = (int32)px;
			const int32 row = (int32)py;
			bits[(size_t)row * stride + column] = item.Pixel();
			l = std::min(l, column);
			t = std::min(t, row);
			r = std::max(r, column);
			b = std::max(b, row);
		}
		left = l;
		top = t;
		right = r;
		bottom = b;
		return i;
	}
};
}	// namespace

void
Painter::StrokeLines(const LineItem* items, size_t count, BPoint origin)
{
	const PixelRect clip = fCanvas.Clip();
	const int32 stride = fCanvas.Stride();
	uint32* const bits = fCanvas.Bits();
	int32 damageLeft = clip.right + 1;
	int32 damageTop = clip.bottom + 1;
	int32 damageRight = clip.left - 1;
	int32 damageBottom = clip.top - 1;
	PointRun points(clip, origin, bits, stride);
	for (size_t i = 0; i < count; i++) {
		i = points.Plot(items, i, count);
		if (i == count)
			break;
		const LineItem& item = items[i];
		int32 x0, y0, x1, y1;
		if (!quick_round(item.start.x + origin.x, &x0)
			|| !quick_round(item.start.y + origin.y, &y0)
			|| !quick_round(item.end.x + origin.x, &x1)
			|| !quick_round(item.end.y + origin.y, &y1)
			|| (x0 != x1 && y0 != y1)) {
			_DrawLine(item.start + origin, item.end + origin, NULL,
				item.Pixel());
			continue;
		}
		// A row or a column: the clipped span is the same set of pixels as
		// stepping along it.
		int32 left = std::max(std::min(x0, x1), clip.left);
		int32 right = std::min(std::max(x0, x1), clip.right);
		int32 top = std::max(std::min(y0, y1), clip.top);
		int32 bottom = std::min(std::max(y0, y1), clip.bottom);
		if (left > right || top > bottom)
			continue;
		const uint32 value = item.Pixel();
		uint32* pixel = bits + (size_t)top * stride + left;
		if (top == bottom)
			fill_row(pixel, right - left + 1, value);
		else {
			for (int32 y = top; y <= bottom; y++, pixel += stride)
				*pixel = value;
		}
		damageLeft = std::min(damageLeft, left);
		damageTop = std::min(damageTop, top);
		damageRight = std::max(damageRight, right);
		damageBottom = std::max(damageBottom, bottom);
	}
	fCanvas.Touch(damageLeft, damageTop, damageRight, damageBottom);
	fCanvas.Touch(points.left, points.top, points.right, points.bottom);
}

}	// namespace BPrivate
