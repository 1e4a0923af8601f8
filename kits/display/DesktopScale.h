#ifndef _KITS_DESKTOP_SCALE_H
#define _KITS_DESKTOP_SCALE_H

#include <SupportDefs.h>

namespace BPrivate {

// How many screen pixels a pixel of the kits takes each way.
class DesktopScale {
public:
	static	constexpr int32 kMin = 1;
	static	constexpr int32 kMax = 4;

	// The desktop's own factor: GDK_SCALE, else QT_SCALE_FACTOR rounded,
	// else the Xft.dpi resource / 96 rounded down. A missing or unreadable
	// value is passed over; the result is clamped to kMin..kMax.
	static	int32			FromSettings(const char* gdkScale,
								const char* qtScaleFactor, const char* xftDpi);
};

}	// namespace BPrivate

#endif
