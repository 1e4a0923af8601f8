#ifndef PALETTE_MENU_ITEM_H
#define PALETTE_MENU_ITEM_H

#include <GraphicsDefs.h>
#include <MenuItem.h>

// A menu item that owns one palette and shows it as a strip of swatches
// along its bottom edge.
class PaletteMenuItem : public BMenuItem {
public:
							PaletteMenuItem(rgb_color* palette, int numcolors,
								const char* label, BMessage* message,
								char shortcut, uint32 modifiers);
	virtual					~PaletteMenuItem();

	// Lent out: stays the item's and lives as long as the item does.
			rgb_color*		Palette(int* colors);

protected:
	virtual	void			DrawContent();

private:
			rgb_color*		fPalette;
			int				fColorCount;
};

#endif
