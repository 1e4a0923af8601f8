#ifndef PALETTE_DIRECTORY_H
#define PALETTE_DIRECTORY_H

#include <Directory.h>
#include <Entry.h>
#include <GraphicsDefs.h>
#include <String.h>

#include <functional>

const char* const kPaletteDirectoryName = "(GlintPalettes)";

// Sets directory to the palette folder beside the add-on file that addOnRef
// names, or leaves it unset; returns directory->InitCheck().
status_t FindPaletteDirectory(const entry_ref* addOnRef, BDirectory* directory);

// The palette name of a file: its leaf with every ".txt" removed, any case.
BString PaletteName(const char* leaf);

// Visits the folder's entries in its own order and calls found for each
// regular file (or link to one) that gives a palette; found takes ownership
// of the palette (free() it).
void ListPaletteDirectory(BDirectory* directory,
	const std::function<void(const BString& name, rgb_color* palette,
		int32 count)>& found);

#endif
