#ifndef BOX_PIXMAPS_H
#define BOX_PIXMAPS_H

#include <SupportDefs.h>

#include <gio/gio.h>

#include <vector>

// A picture (0xAARRGGBB, row by row) as the square icons desktop panels
// take: each of the sizes, the picture centred on a transparent ground,
// shrunk by area where it is wider than the square, else shown at the
// largest whole multiple that fits, every pixel kept.
class BoxPixmaps {
public:
	// The square sizes offered; panels pick the one nearest theirs.
	static	const std::vector<int32>& Sizes();

	// One square of size pixels.
	static	std::vector<uint32> Square(const std::vector<uint32>& pixels,
								int32 width, int32 height, int32 size);
	// Every size as the a(iiay) the panels read: width, height and
	// ARGB32 bytes in network order. A new floating value.
	static	GVariant*		Variant(const std::vector<uint32>& pixels,
								int32 width, int32 height);
};

#endif
