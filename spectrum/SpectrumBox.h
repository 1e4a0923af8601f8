#ifndef SPECTRUM_BOX_H
#define SPECTRUM_BOX_H

#include <GraphicsDefs.h>
#include <Point.h>

class BView;

// Draws the 34x16 analyzer box with its left-top corner at origin and
// flushes it. The caller holds the lock of the view's looper. Reads the
// first 163 magnitudes; draws nothing without magnitudes or colours.
void DrawSpectrumBox(BView* view, BPoint origin, const uint16* magnitudes,
	const rgb_color* palette, int32 colorCount);

#endif
