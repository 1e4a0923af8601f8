#ifndef _KITS_NO_POINTER_SOURCE_H
#define _KITS_NO_POINTER_SOURCE_H

#include "PointerSource.h"

namespace BPrivate {

// A desktop that tells no program where its pointer is.
class NoPointerSource : public PointerSource {
public:
	explicit				NoPointerSource(const std::string& why);

	virtual	const char*		Name() const { return "none"; }
	virtual	bool			Read(BPoint*, uint32*) { return false; }
	virtual	std::string		Trouble() const { return fWhy; }

private:
			std::string		fWhy;
};

}	// namespace BPrivate

#endif
