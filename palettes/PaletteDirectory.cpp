#include "PaletteDirectory.h"

#include <Path.h>

#include "LoadPalette.h"


status_t
FindPaletteDirectory(const entry_ref* addOnRef, BDirectory* directory)
{
	if (directory == NULL)
		return B_BAD_VALUE;

	directory->Unset();
	if (addOnRef == NULL)
		return directory->InitCheck();

	// The add-on file may be a link; its own folder is the one that counts.
	BEntry entry(addOnRef, false);
	if (entry.InitCheck() != B_OK)
		return directory->InitCheck();

	if (entry.GetParent(directory) != B_OK) {
		directory->Unset();
		return directory->InitCheck();
	}

	// Treated as "no folder" rather than listing the add-on's own folder.
	if (entry.SetTo(directory, kPaletteDirectoryName, true) != B_OK
		|| directory->SetTo(&entry) != B_OK) {
		directory->Unset();
	}
	return directory->InitCheck();
}


BString
PaletteName(const char* leaf)
{
	BString name(leaf != NULL ? leaf : "");
	name.IReplaceAll(".txt", "", 0);
	return name;
}


void
ListPaletteDirectory(BDirectory* directory,
	const std::function<void(const BString& name, rgb_color* palette,
		int32 count)>& found)
{
	if (directory == NULL || directory->InitCheck() != B_OK)
		return;

	directory->Rewind();
	BEntry entry;
	while (directory->GetNextEntry(&entry, false) == B_OK) {
		BPath path;
		if (entry.GetPath(&path) != B_OK)
			continue;
		// Only files hold palettes; a FIFO or a device among them would
		// block the listing or never end it.
		BEntry target(path.Path(), true);
		if (!target.IsFile())
			continue;

		rgb_color* palette = NULL;
		int32 count = LoadPalette(path.Path(), &palette);
		if (count <= 0)
			continue;

		found(PaletteName(path.Leaf()), palette, count);
	}
}
