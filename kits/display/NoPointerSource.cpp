/*
 * Keeps the reason it is given, for Trouble to hand back.
 */
#include "NoPointerSource.h"

namespace BPrivate {

NoPointerSource::NoPointerSource(const std::string& why)
	:
	fWhy(why)
{
}

}	// namespace BPrivate
