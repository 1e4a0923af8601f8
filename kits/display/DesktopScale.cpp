/*
 * Works out a whole-number screen scale from three settings given as text, using the first that
 * reads as a finite number above 0.
 */
#include "DesktopScale.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace BPrivate {

static bool
parse_number(const char* text, double* value)
{
	if (text == NULL || text[0] == '\0')
		return false;
	errno = 0;
	char* end = NULL;
	double parsed = strtod(text, &end);
	// Trailing blanks are common in resource values.
	while (end != NULL && (*end == ' ' || *end == '\t'))
		end++;
	// Overflow such as "1e999" shows in errno; text of blanks alone comes out as 0 and is refused
	// by the last test.
	if (errno != 0 || end == text || *end != '\0' || !std::isfinite(parsed)
		|| parsed <= 0)
		return false;
	*value = parsed;
	return true;
}


static int32
clamped(double factor)
{
	return (int32)std::clamp(factor, (double)DesktopScale::kMin,
		(double)DesktopScale::kMax);
}


int32
DesktopScale::FromSettings(const char* gdkScale, const char* qtScaleFactor,
	const char* xftDpi)
{
	double value;
	// The toolkits read GDK_SCALE as a whole number.
	if (parse_number(gdkScale, &value) && value == std::floor(value))
		return clamped(value);
	// "1.5" gives 2; "0.4" rounds to 0 and is clamped to 1.
	if (parse_number(qtScaleFactor, &value))
		return clamped(std::round(value));
	// 144 gives 1.5 and so 1; 192 gives 2.
	if (parse_number(xftDpi, &value))
		return clamped(std::floor(value / 96));
	return kMin;
}

}	// namespace BPrivate
