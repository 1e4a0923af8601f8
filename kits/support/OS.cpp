#include <OS.h>

#include <TimeSource.h>

#include <thread>
#include <time.h>
#include <unistd.h>

using BPrivate::TimeSource;

bigtime_t
system_time()
{
	return TimeSource::Default().Now();
}


thread_id
find_thread(const char* name)
{
	// Threads are not named here; only the caller's own can be found.
	if (name != NULL)
		return B_NAME_NOT_FOUND;
	return (thread_id)gettid();
}


status_t
snooze(bigtime_t microseconds)
{
	// Under the virtual clock time moves only by Advance, so waiting for
	// it here would never end.
	if (TimeSource::Default().IsVirtual()) {
		std::this_thread::yield();
		return B_OK;
	}
	if (microseconds <= 0)
		return B_OK;
	struct timespec request;
	request.tv_sec = microseconds / 1000000;
	request.tv_nsec = (microseconds % 1000000) * 1000;
	while (nanosleep(&request, &request) != 0) {
	}
	return B_OK;
}
