#ifndef _KITS_NATURAL_ORDER_H
#define _KITS_NATURAL_ORDER_H

#include <string>

namespace BPrivate {

// "2 x" before "10 x", letter case ignored, as people count; names equal
// but for case or leading zeros still in one fixed order.
bool natural_less(const std::string& a, const std::string& b);

}	// namespace BPrivate

#endif
