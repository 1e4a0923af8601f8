/*
 * Defines the built-in palette and duplicates it with malloc(), so a copy must be released with
 * free(), not delete.
 */
#include "DefaultPalette.h"

#include <stdlib.h>
#include <string.h>

const rgb_color kDefaultPalette[kDefaultColorCount] = {{0, 0, 0, 255},
	{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}, {0, 185, 0, 255},
	{0, 225, 0, 255}, {0, 245, 0, 255}, {0, 255, 0, 255}};


rgb_color*
CopyDefaultPalette()
{
	rgb_color* copy = (rgb_color*)malloc(sizeof(kDefaultPalette));
	if (copy != NULL)
		memcpy(copy, kDefaultPalette, sizeof(kDefaultPalette));
	return copy;
}
