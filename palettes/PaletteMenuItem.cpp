/*
 * Draws a palette as coloured swatches under a menu label and frees the palette with the item. The
 * palette must therefore come from malloc() and have no other owner.
 */
#include "PaletteMenuItem.h"

#include <Menu.h>

#include <stdlib.h>


PaletteMenuItem::PaletteMenuItem(rgb_color* palette, int numcolors,
	const char* label, BMessage* message, char shortcut, uint32 modifiers)
	:
	BMenuItem(label, message, shortcut, modifiers),
	fPalette(palette),
	fColorCount(numcolors)
{
}


PaletteMenuItem::~PaletteMenuItem()
{
	free(fPalette);
}


rgb_color*
PaletteMenuItem::Palette(int* colors)
{
	if (fPalette != NULL && colors != NULL)
		*colors = fColorCount;
	return fPalette;
}


void
PaletteMenuItem::DrawContent()
{
	BMenu* menu = Menu();
	if (fPalette != NULL && fColorCount > 0 && menu != NULL) {
		BRect frame = Frame();
		// A fractional step lets any colour count fill the width: 100 units and 8 colours give
		// 12.5 each.
		float step = frame.Width() / fColorCount;
		BRect swatch(frame.left, frame.bottom - 1, frame.left + step,
			frame.bottom);

		rgb_color saved = menu->HighColor();
		for (int i = 0; i < fColorCount; i++) {
			menu->SetHighColor(fPalette[i]);
			menu->FillRect(swatch, B_SOLID_HIGH);
			swatch.OffsetBy(step, 0);
		}
		menu->SetHighColor(saved);
	}

	// The label comes last, over the swatches and in the restored colour.
	BMenuItem::DrawContent();
}
