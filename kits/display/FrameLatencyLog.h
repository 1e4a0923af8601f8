#ifndef _KITS_FRAME_LATENCY_LOG_H
#define _KITS_FRAME_LATENCY_LOG_H

#include <SupportDefs.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace BPrivate {

// How long frames waited from their flush to being sent to the screen,
// summed up in one line appended to a file when the log closes. Only made
// when ORPHIX_LATENCY_LOG names that file, so that showing frames costs
// nothing for it otherwise.
class FrameLatencyLog {
public:
	// Null unless ORPHIX_LATENCY_LOG is set and not empty.
	static	std::unique_ptr<FrameLatencyLog> FromEnvironment();
							~FrameLatencyLog();

	// Frames flushed at these times went out at sentAt. From any thread.
			void			Sent(const std::vector<bigtime_t>& flushedAt,
								bigtime_t sentAt);

	struct Stats {
		int64				count = 0;
		bigtime_t			mean = 0;
		bigtime_t			median = 0;
		bigtime_t			p95 = 0;
		bigtime_t			max = 0;
	};
			Stats			Summary() const;

private:
	explicit				FrameLatencyLog(std::string path);

			std::string		fPath;
	mutable	std::mutex		fLock;
			std::vector<bigtime_t> fSamples;
};

}	// namespace BPrivate

#endif
