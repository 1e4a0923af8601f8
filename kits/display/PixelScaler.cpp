/*
 * Enlarges a pixel buffer row by row, building each widened row once and copying it down to fill
 * its block.
 */
#include "PixelScaler.h"

#include <algorithm>
#include <cstring>

namespace BPrivate {

void
PixelScaler::Scale(const uint32* source, int32 sourceStride, int32 width,
	int32 height, int32 factor, uint32* target, int32 targetStride)
{
	if (width <= 0 || height <= 0 || factor < 1)
		return;
	const size_t rowBytes = (size_t)width * factor * sizeof(uint32);
	for (int32 y = 0; y < height; y++) {
		const uint32* from = source + (size_t)y * sourceStride;
		// Source row y starts at target row y * factor: with factor 3, row 2 fills target rows 6
		// to 8.
		uint32* first = target + (size_t)y * factor * targetStride;
		if (factor == 1)
			memcpy(first, from, rowBytes);
		else {
			uint32* to = first;
			for (int32 x = 0; x < width; x++, to += factor)
				std::fill_n(to, factor, from[x]);
		}
		// The other rows of the block repeat the first.
		for (int32 copy = 1; copy < factor; copy++)
			memcpy(first + (size_t)copy * targetStride, first, rowBytes);
	}
}

}	// namespace BPrivate
