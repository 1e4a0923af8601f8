#ifndef _KITS_CANVAS_H
#define _KITS_CANVAS_H

#include <SupportDefs.h>

#include <algorithm>

namespace BPrivate {

// Whole pixels, every edge inclusive; empty when left > right or
// top > bottom.
struct PixelRect {
	int32			left;
	int32			top;
	int32			right;
	int32			bottom;

	bool			IsEmpty() const
						{ return left > right || top > bottom; }
};

// A window's 32-bit bits as the painters see them: where they may draw,
// and the box of what they drew, for the window to flush.
class Canvas {
public:
					Canvas(uint32* bits, int32 stride, const PixelRect& clip)
						:
						fBits(bits),
						fStride(stride),
						fClip(clip),
						fDamage{clip.right + 1, clip.bottom + 1,
							clip.left - 1, clip.top - 1}
					{
					}

			uint32*		Bits() const { return fBits; }
			int32		Stride() const { return fStride; }
			uint32*		Row(int32 y) const
							{ return fBits + (size_t)y * fStride; }
			const PixelRect& Clip() const { return fClip; }
			const PixelRect& Damage() const { return fDamage; }

			void		Touch(int32 left, int32 top, int32 right, int32 bottom)
						{
							if (left > right || top > bottom)
								return;
							fDamage.left = std::min(fDamage.left, left);
							fDamage.top = std::min(fDamage.top, top);
							fDamage.right = std::max(fDamage.right, right);
							fDamage.bottom = std::max(fDamage.bottom, bottom);
						}

private:
			uint32* const	fBits;
			const int32		fStride;
			const PixelRect	fClip;
			PixelRect		fDamage;
};

}	// namespace BPrivate

#endif
