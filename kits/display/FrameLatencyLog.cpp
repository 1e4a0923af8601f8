/*
 * Keeps one wait per flushed frame and works out the figures only when asked, so that recording is
 * a locked append. The destructor takes a last summary and appends it to the log as one line.
 */
#include "FrameLatencyLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace BPrivate {

std::unique_ptr<FrameLatencyLog>
FrameLatencyLog::FromEnvironment()
{
	const char* path = getenv("ORPHIX_LATENCY_LOG");
	if (path == NULL || path[0] == '\0')
		return nullptr;
	return std::unique_ptr<FrameLatencyLog>(new FrameLatencyLog(path));
}


FrameLatencyLog::FrameLatencyLog(std::string path)
	:
	fPath(std::move(path))
{
}


FrameLatencyLog::~FrameLatencyLog()
{
	Stats stats = Summary();
	FILE* log = fopen(fPath.c_str(), "a");
	if (log == NULL)
		return;
	fprintf(log,
		"frames %lld mean_us %lld median_us %lld p95_us %lld "
		"max_us %lld\n",
		(long long)stats.count, (long long)stats.mean, (long long)stats.median,
		(long long)stats.p95, (long long)stats.max);
	fclose(log);
}


void
FrameLatencyLog::Sent(const std::vector<bigtime_t>& flushedAt, bigtime_t sentAt)
{
	std::lock_guard<std::mutex> held(fLock);
	for (bigtime_t flushed : flushedAt)
		fSamples.push_back(sentAt - flushed);
}


FrameLatencyLog::Stats
FrameLatencyLog::Summary() const
{
	std::vector<bigtime_t> samples;
	{
		// Sorting a copy outside the lock keeps Sent from waiting for it.
		std::lock_guard<std::mutex> held(fLock);
		samples = fSamples;
	}
	Stats stats;
	// Without samples the division and back() below would be undefined, so all figures stay zero.
	if (samples.empty())
		return stats;
	std::sort(samples.begin(), samples.end());
	bigtime_t sum = 0;
	for (bigtime_t sample : samples)
		sum += sample;
	stats.count = (int64)samples.size();
	stats.mean = sum / (bigtime_t)samples.size();
	stats.median = samples[samples.size() / 2];
	// No interpolation: 200 sorted samples give index 190, the 191st smallest.
	stats
		.p95 = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
	stats.max = samples.back();
	return stats;
}

}	// namespace BPrivate
