/*
 * Adds a changed area to a short list of pixel rectangles, merging it with those it meets.
 */
#include "DamageList.h"

namespace BPrivate {

void
DamageList::Add(std::vector<BRect>& list, BRect area, size_t most)
{
	if (!area.IsValid())
		return;
	for (size_t i = 0; i < list.size(); i++) {
		// The + 1 joins neighbours too: with inclusive edges, 0..9 and 10..19 leave no gap.
		const BRect& other = list[i];
		if (area.left <= other.right + 1 && other.left <= area.right + 1
			&& area.top <= other.bottom + 1 && other.top <= area.bottom + 1) {
			area = area | other;
			list.erase(list.begin() + i);
			// The grown area may now reach rectangles already passed over, so the search starts
			// again.
			Add(list, area, most);
			return;
		}
	}
	if (list.size() >= most) {
		for (const BRect& other : list)
			area = area | other;
		list.clear();
	}
	list.push_back(area);
}

}	// namespace BPrivate
