#ifndef _OS_H
#define _OS_H

#include <SupportDefs.h>

#define B_INFINITE_TIMEOUT	((bigtime_t)0x7fffffffffffffffLL)

enum {
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100
};

#ifdef __cplusplus
extern "C" {
#endif

// Microseconds of the layer's clock: the wall clock, or the host's virtual one.
bigtime_t system_time(void);
thread_id find_thread(const char* name);
status_t snooze(bigtime_t microseconds);

#ifdef __cplusplus
}
#endif

#endif
