#ifndef _KITS_GLYPH_PAINTER_H
#define _KITS_GLYPH_PAINTER_H

#include "Canvas.h"

#include <GraphicsDefs.h>
#include <Point.h>

struct escapement_delta;

namespace BPrivate {

// Text into a canvas: coverage glyphs blended in one colour, colour glyphs
// laid over in their own pixels.
class GlyphPainter {
public:
	// canvas is NULL where nothing of the view shows: the pen still moves.
							GlyphPainter(const Canvas* canvas, rgb_color color);

	// Up to length bytes of UTF-8 from *pen (view coordinates; origin is
	// the view's in the window), which ends past the last glyph.
			void			DrawString(uint8 face, float size,
								const char* string, int32 length,
								const escapement_delta* delta, BPoint origin,
								BPoint* pen);

private:
			const Canvas* const fCanvas;
			const rgb_color	fColor;
};

}	// namespace BPrivate

#endif
