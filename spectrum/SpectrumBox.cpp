/*
 * Paints a framed box and sums consecutive magnitudes into bars, each drawn as a column of single
 * pixels. Palette entry 0 is the frame, 1 the background, and the rest colour the bars from the
 * top down.
 */
#include "SpectrumBox.h"

#include <Rect.h>
#include <View.h>

#include "BarLayout.h"

using namespace BarLayout;


static const rgb_color kNoBackground = {158, 158, 158, 255};


void
DrawSpectrumBox(BView* view, BPoint origin, const uint16* magnitudes,
	const rgb_color* palette, int32 colorCount)
{
	if (view == NULL || magnitudes == NULL || palette == NULL
		|| colorCount < 1) {
		return;
	}

	BRect box(0, 0, 33, 15);
	box.OffsetTo(origin);

	rgb_color savedLow = view->LowColor();
	view->SetLowColor(palette[0]);
	view->StrokeRect(box, B_SOLID_LOW);
	// BRect edges are inclusive, so this leaves 32 by 14 pixels: one column per bar, one row per
	// level.
	box.InsetBy(1, 1);
	view->SetLowColor(colorCount >= 2 ? palette[1] : kNoBackground);
	view->FillRect(box, B_SOLID_LOW);
	view->SetLowColor(savedLow);

	const uint16* cursor = magnitudes;
	const uint16* end = magnitudes + kMaxBins;
	for (int32 bar = 0; bar < kBarCount; bar++) {
		uint32 sum = 0;
		for (int32 bin = BinsForBar(bar); bin > 0 && cursor < end; bin--)
			sum += *cursor++;

		// Bar 0 has divisor 8192, so a sum of 20000 gives level 2.
		uint32 level = (uint32)LevelOf(bar, sum);

		view->BeginLineArray(level + 1);
		float x = box.left + bar;
		float top = box.bottom - level + 1;
		for (uint32 k = 0; k < level; k++) {
			// A short palette repeats its last colour.
			int32 index = (int32)k + 2 < colorCount ? (int32)k + 2
													: colorCount - 1;
			BPoint pixel(x, top + k);
			view->AddLine(pixel, pixel, palette[index]);
		}
		view->EndLineArray();
	}

	view->Flush();
}
