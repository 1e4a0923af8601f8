#ifndef PALETTES_MENU_H
#define PALETTES_MENU_H

class BMenu;
struct entry_ref;

// The analyzer's radio-mode submenu: "Quit Plugin", then the built-in
// palette and every palette file beside the add-on. Empty without a
// palette folder.
BMenu* BuildPalettesMenu(const entry_ref* addOnRef);

#endif
