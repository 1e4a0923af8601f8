#ifndef _KITS_CANVAS_H
#define _KITS_CANVAS_H

#include "PixelRect.h"

#include <SupportDefs.h>

namespace BPrivate {

// A window's 32-bit bits as the painters see them: the buffer, where they
// may draw in it, and the window's record of what was drawn. They grow that
// record in place: a box handed back for the view to merge stalls on its
// way through memory, at about the cost of drawing a small batch.
class Canvas {
public:
					Canvas(uint32* bits, int32 stride, const PixelRect& clip,
						PixelRect* damage)
						:
						fClip(clip),
						fBits(bits),
						fStride(stride),
						fDamage(damage)
					{
					}

			uint32*		Bits() const { return fBits; }
			int32		Stride() const { return fStride; }
			uint32*		Row(int32 y) const
							{ return fBits + (size_t)y * fStride; }
			const PixelRect& Clip() const { return fClip; }
			void		Touch(int32 left, int32 top, int32 right,
							int32 bottom) const
						{
							fDamage->Include(PixelRect{left, top, right,
								bottom});
						}

private:
	// The clip first: copied in one store, it is read back in parts, which
	// only a store holding them whole hands on without a stall.
			PixelRect	fClip;
			uint32*		fBits;
			int32		fStride;
			PixelRect*	fDamage;
};

}	// namespace BPrivate

#endif
