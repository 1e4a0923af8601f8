/*
 * Draws UTF-8 text by decoding one character at a time, fetching its glyph from the shared
 * FontEngine, clipping it to the canvas and blending it in, then moving the pen. The pen moves by
 * the same advances whether or not there is a canvas, so callers can use it to measure as well.
 * Touch is called with the part of each glyph inside the clip.
 */
#include "GlyphPainter.h"

#include "FontEngine.h"
#include "PixelOps.h"

#include <View.h>

#include <algorithm>
#include <string.h>

namespace BPrivate {

GlyphPainter::GlyphPainter(const Canvas* canvas, rgb_color color)
	:
	fCanvas(canvas),
	fColor(color)
{
}


void
GlyphPainter::DrawString(uint8 face, float size, const char* string,
	int32 length, const escapement_delta* delta, BPoint origin, BPoint* pen)
{
	if (string == NULL || length < 1)
		return;
	int32 available = (int32)strnlen(string, (size_t)length);
	FontEngine& engine = FontEngine::Default();
	int32 offset = 0;
	while (offset < available) {
		uint32 codePoint;
		int32 taken = FontEngine::DecodeUTF8(string + offset,
			available - offset, &codePoint);
		// A character cut short by the length ends the drawing, with the pen after the last whole
		// one.
		if (taken == 0)
			break;
		offset += taken;
		std::shared_ptr<const Glyph> glyph = engine.GlyphFor(face, size,
			codePoint);
		if (fCanvas != NULL && glyph->width > 0) {
			const PixelRect& clip = fCanvas->Clip();
			int32 x0 = round_edge(pen->x + origin.x) + glyph->left;
			int32 y0 = round_edge(pen->y + origin.y) - glyph->top;
			// The range is in glyph pixels with both ends included: a clip from 5 and a glyph at 3
			// start at column 2.
			int32 fromX = std::max(clip.left - x0, (int32)0);
			int32 toX = std::min(clip.right - x0, glyph->width - 1);
			int32 fromY = std::max(clip.top - y0, (int32)0);
			int32 toY = std::min(clip.bottom - y0, glyph->height - 1);
			const bool inColor = !glyph->color.empty();
			for (int32 gy = fromY; gy <= toY; gy++) {
				uint32* row = fCanvas->Row(y0 + gy) + x0;
				if (inColor) {
					const uint32* color = glyph->color.data()
						+ (size_t)gy * glyph->width;
					for (int32 gx = fromX; gx <= toX; gx++)
						row[gx] = over(row[gx], color[gx]);
					continue;
				}
				const uint8* coverage = glyph->coverage.data()
					+ (size_t)gy * glyph->width;
				for (int32 gx = fromX; gx <= toX; gx++) {
					if (coverage[gx] != 0)
						row[gx] = blend(row[gx], fColor, coverage[gx]);
				}
			}
			if (fromX <= toX && fromY <= toY)
				fCanvas->Touch(x0 + fromX, y0 + fromY, x0 + toX, y0 + toY);
		}
		// The pen keeps its fractions and only the drawing position is rounded, so rounding errors
		// do not add up along the string.
		pen->x += glyph->advance;
		if (delta != NULL)
			pen->x += codePoint == ' ' ? delta->space : delta->nonspace;
	}
}

}	// namespace BPrivate
