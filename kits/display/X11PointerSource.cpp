/*
 * Passes pointer reads on to an XConnection it does not own; without one, Read fails.
 */
#include "X11PointerSource.h"

#include "XConnection.h"

namespace BPrivate {

X11PointerSource::X11PointerSource(XConnection* connection)
	:
	fConnection(connection)
{
}


bool
X11PointerSource::Read(BPoint* where, uint32* buttons)
{
	return fConnection != nullptr && fConnection->Read(where, buttons);
}

}	// namespace BPrivate
