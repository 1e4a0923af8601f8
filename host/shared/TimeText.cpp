/*
 * Formats seconds as clock text, with an hours field only from 3600 on: 3599.9 gives "59:59", 3600
 * gives "1:00:00".
 */
#include "shared/TimeText.h"

#include <SupportDefs.h>

#include <cstdio>


std::string
TimeText(double seconds)
{
	// NaN fails the comparison too and becomes 0.
	int64 whole = seconds > 0 ? (int64)seconds : 0;
	char text[32];
	if (whole >= 3600) {
		snprintf(text, sizeof(text), "%lld:%02d:%02d",
			(long long)(whole / 3600), (int)(whole / 60 % 60),
			(int)(whole % 60));
	} else
		snprintf(text, sizeof(text), "%d:%02d", (int)(whole / 60),
			(int)(whole % 60));
	return text;
}
