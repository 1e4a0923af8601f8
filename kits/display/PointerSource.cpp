/*
 * Supplies the defaults that sources inherit, with no trouble to report.
 */
#include "PointerSource.h"

namespace BPrivate {

PointerSource::~PointerSource()
{
}


std::string
PointerSource::Trouble() const
{
	return "";
}

}	// namespace BPrivate
