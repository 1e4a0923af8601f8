#ifndef _KITS_POINTER_SOURCE_H
#define _KITS_POINTER_SOURCE_H

#include <Point.h>
#include <SupportDefs.h>

#include <string>

namespace BPrivate {

// Where the desktop's pointer is, from whoever knows it in this session:
// the X server, or on Wayland the compositor through a way of its own.
// Read may be called by any window's thread.
class PointerSource {
public:
	virtual					~PointerSource();

	// The name --pointer-source takes for it.
	virtual	const char*		Name() const = 0;
	// Screen pixels. False while it has nothing to tell: not answering,
	// or no position known yet. Sources that know only where the pointer
	// is leave *buttons alone.
	virtual	bool			Read(BPoint* where, uint32* buttons) = 0;
	// Why Read has nothing to tell, as one line for the user; "" when it
	// answers, or when it has only not heard of a position yet.
	virtual	std::string		Trouble() const;
};

}	// namespace BPrivate

#endif
