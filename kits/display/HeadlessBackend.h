#ifndef _KITS_HEADLESS_BACKEND_H
#define _KITS_HEADLESS_BACKEND_H

#include <Display.h>

namespace BPrivate {

// The virtual screen: the display's own composition is all there is, so
// this backend keeps nothing and leaves the pointer to the host.
class HeadlessBackend : public DisplayBackend {
public:
	virtual	void			WindowAdded(DisplayWindow* window);
	virtual	void			WindowRemoved(DisplayWindow* window);
	virtual	void			WindowChanged(DisplayWindow* window);
	virtual	void			WindowFlushed(DisplayWindow* window,
								const uint32* bits, int32 width, int32 height);
	virtual	void			WindowDamaged(DisplayWindow* window,
								const uint32* bits, int32 width, int32 height,
								BRect damage);
	virtual	bool			QueryPointer(BPoint* where, uint32* buttons);
};

}	// namespace BPrivate

#endif
