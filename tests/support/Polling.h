#ifndef POLLING_H
#define POLLING_H

#include <functional>
#include <sys/types.h>

// Asks condition every 40 ms until it holds or the time is up; whether it
// held.
bool wait_for(const std::function<bool()>& condition, int milliseconds = 8000);

// Waits for the process; its exit status (128 + the signal when one ended
// it), or -1 when it had to be killed.
int reap(pid_t pid, int milliseconds);

#endif
