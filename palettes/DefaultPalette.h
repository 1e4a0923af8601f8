#ifndef DEFAULT_PALETTE_H
#define DEFAULT_PALETTE_H

#include <GraphicsDefs.h>

const int32 kDefaultColorCount = 8;

// Read-only: an owner that frees its palette copies this into a heap block.
extern const rgb_color kDefaultPalette[kDefaultColorCount];

// A heap copy of kDefaultPalette for an owner that frees it, or NULL when
// there is no memory for it.
rgb_color* CopyDefaultPalette();

#endif
