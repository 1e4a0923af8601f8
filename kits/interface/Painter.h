#ifndef _KITS_PAINTER_H
#define _KITS_PAINTER_H

#include "Canvas.h"
#include "LineItem.h"

#include <GraphicsDefs.h>
#include <Rect.h>

#include <stddef.h>

namespace BPrivate {

// Fills and lines into a canvas in a view's colours and drawing mode.
// Coordinates are the window's; a pixel x covers [x - 0.5, x + 0.5).
class Painter {
public:
							Painter(const Canvas& canvas, rgb_color high,
								rgb_color low, drawing_mode mode)
								:
								fCanvas(canvas),
								fHighColor(high),
								fLowColor(low),
								fDrawingMode(mode)
							{
							}

	// One colour copied whatever the drawing mode, as a view's background is.
			void			FillPixels(BRect rect, rgb_color color);
			void			FillRect(BRect rect, const pattern& p);
	// The rectangle's edges, each pixel once.
			void			StrokeRect(BRect rect, const pattern& p);
			void			StrokeLine(BPoint start, BPoint end,
								const pattern& p);
	// Lines in view coordinates, each copied in its own colour; origin is
	// the view's in the window.
			void			StrokeLines(const LineItem* items, size_t count,
								BPoint origin);

private:
	// The pixels of rect that the clip lets through.
			bool			_Area(BRect rect, PixelRect* area) const;
			void			_Plot(int32 x, int32 y, const pattern& p);
	// With a pattern, in the drawing mode; without one, value copied.
			void			_DrawLine(BPoint a, BPoint b, const pattern* p,
								uint32 value);
	// Area already clipped.
			void			_FillArea(const PixelRect& area, uint32 value);

			const Canvas	fCanvas;
			const rgb_color	fHighColor;
			const rgb_color	fLowColor;
			const drawing_mode fDrawingMode;
};

}	// namespace BPrivate

#endif
