/*
 * Gathers delays in memory and on request appends one summary line, so several runs can share a
 * file.
 */
#include "player/HeardDelayLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>


HeardDelayLog::HeardDelayLog()
	:
	fPath(getenv("ORPHIX_LATENCY_LOG") != NULL ? getenv("ORPHIX_LATENCY_LOG")
											   : "")
{
}


void
HeardDelayLog::Write() const
{
	if (fPath.empty() || fDelays.empty())
		return;
	std::vector<bigtime_t> delays(fDelays);
	std::sort(delays.begin(), delays.end());
	FILE* log = fopen(fPath.c_str(), "a");
	if (log == NULL)
		return;
	// With an even count the upper middle delay is the median: of four, the third smallest.
	fprintf(log,
		"heard buffers %lld queued_to_delivered_median_us %lld "
		"max_us %lld\n",
		(long long)delays.size(), (long long)delays[delays.size() / 2],
		(long long)delays.back());
	fclose(log);
}
