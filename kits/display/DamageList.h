#ifndef _KITS_DAMAGE_LIST_H
#define _KITS_DAMAGE_LIST_H

#include <Rect.h>

#include <vector>

namespace BPrivate {

// Areas of pixels (inclusive) that changed, kept few: touching or
// overlapping areas become one, and past most of them all become one.
class DamageList {
public:
	static	void			Add(std::vector<BRect>& list, BRect area,
								size_t most);
};

}	// namespace BPrivate

#endif
