#include "DefaultPalette.h"

const rgb_color kDefaultPalette[kDefaultColorCount] = {
	{0, 0, 0, 255},
	{0, 0, 0, 255},
	{255, 0, 0, 255},
	{0, 0, 0, 255},
	{0, 185, 0, 255},
	{0, 225, 0, 255},
	{0, 245, 0, 255},
	{0, 255, 0, 255}
};
