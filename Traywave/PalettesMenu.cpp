/*
 * Builds the submenu whose mark tells the Traywave analyzer which palette to draw with, or to
 * stop. Radio mode keeps one item marked at a time, and the item's class carries the meaning.
 */
#include "PalettesMenu.h"

#include <Directory.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <SeparatorItem.h>


#include "DefaultPalette.h"
#include "PaletteDirectory.h"
#include "PaletteMenuItem.h"
#include "TraywaveMessages.h"


BMenu*
BuildPalettesMenu(const entry_ref* addOnRef)
{
	BDirectory directory;
	FindPaletteDirectory(addOnRef, &directory);

	BMenu* menu = new BMenu("Palettes", B_ITEMS_IN_COLUMN);
	menu->SetRadioMode(true);

	if (directory.InitCheck() != B_OK)
		return menu;

	directory.Rewind();

	// A plain BMenuItem, not a PaletteMenuItem: TraywavePlugin::Render() stops the instance when
	// it finds such an item marked.
	menu->AddItem(new BMenuItem("Quit Plugin", new BMessage(kMsgMenuCommand)));
	menu->AddItem(new BSeparatorItem());

	BMenuItem* heading = new BMenuItem("Palette:",
		new BMessage(kMsgMenuCommand));
	// Disabled so that it cannot be picked; as a plain item, its mark would also stop the
	// analyzer.
	heading->SetEnabled(false);
	menu->AddItem(heading);

	// The item frees what it is given, so it gets a copy of its own.
	rgb_color* defaultCopy = CopyDefaultPalette();
	if (defaultCopy != NULL) {
		menu->AddItem(new PaletteMenuItem(defaultCopy, kDefaultColorCount,
			"Default", new BMessage(kMsgSetPalette), 0, 0));
	}

	ListPaletteDirectory(&directory,
		[menu](const BString& name, rgb_color* palette, int32 count) {
			menu->AddItem(new PaletteMenuItem(palette, count, name.String(),
				new BMessage(kMsgSetPalette), 0, 0));
		});

	return menu;
}
