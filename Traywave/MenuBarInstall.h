#ifndef MENU_BAR_INSTALL_H
#define MENU_BAR_INSTALL_H

class BMenuItem;

// Puts the item into, and takes it out of, the key menu bar of the
// application's first window (the host's main window).
void InstallInMenuBar(BMenuItem* item);
void RemoveFromMenuBar(BMenuItem* item);

#endif
