#ifndef _KITS_PNG_WRITER_H
#define _KITS_PNG_WRITER_H

#include <SupportDefs.h>

namespace BPrivate {

// Writes 0xAARRGGBB pixels as an 8-bit RGB PNG file, each pixel as a
// scale x scale block. B_OK, or an error with errno telling why.
class PngWriter {
public:
	static	status_t		Write(const char* path, const uint32* pixels,
								int32 width, int32 height, int32 scale = 1);
};

}	// namespace BPrivate

#endif
