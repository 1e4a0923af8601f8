#ifndef LOAD_PALETTE_H
#define LOAD_PALETTE_H

#include <GraphicsDefs.h>

#include <stdio.h>

const int32 kMaxPaletteColors = 500;

// Returns the number of colours read into a new malloc() block stored in
// *palette, 0 when the file holds no colour line, or a negative error; on
// 0 or an error *palette is left alone.
int32 LoadPalette(const char* name, rgb_color** palette);

namespace PaletteParsing {

// The two passes of LoadPalette: counts colour lines in counting, then fills
// from filling after seeking it to its start. LoadPalette passes the same
// stream twice; a caller may pass two to see what a changed file does.
int32 LoadPaletteStreams(FILE* counting, FILE* filling, rgb_color** palette);

// True when line is a colour line; its colour is then stored in color.
bool ParsePaletteLine(const char* line, rgb_color* color);

}	// namespace PaletteParsing

#endif
