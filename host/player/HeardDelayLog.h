#ifndef HEARD_DELAY_LOG_H
#define HEARD_DELAY_LOG_H

#include <SupportDefs.h>

#include <string>
#include <vector>

// How long buffers waited between going to the card and reaching the
// add-ons. Kept only when ORPHIX_LATENCY_LOG names a file, so that a
// normal run collects nothing.
class HeardDelayLog {
public:
							HeardDelayLog();

			void			Add(bigtime_t delay)
								{ if (!fPath.empty()) fDelays.push_back(delay); }
	// Appends the count, median and largest delay to the file.
			void			Write() const;

private:
			std::string		fPath;
			std::vector<bigtime_t> fDelays;
};

#endif
