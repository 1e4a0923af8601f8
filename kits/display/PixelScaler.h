#ifndef _KITS_PIXEL_SCALER_H
#define _KITS_PIXEL_SCALER_H

#include <SupportDefs.h>

namespace BPrivate {

// Nearest-neighbour enlargement, so that flat pixel art stays crisp.
class PixelScaler {
public:
	// Copies width x height pixels, each as a factor x factor block.
	// Strides count pixels; the target has room for the enlarged rows.
	static	void			Scale(const uint32* source, int32 sourceStride,
								int32 width, int32 height, int32 factor,
								uint32* target, int32 targetStride);
};

}	// namespace BPrivate

#endif
