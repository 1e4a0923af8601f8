#ifndef RUN_COST_H
#define RUN_COST_H

#include <sys/types.h>

#include <string>
#include <vector>

// What a run cost over a span of it, per second of the span: CPU in ms of
// the programs run (summed), of the X server and of the sound server, and
// the wake-ups of every thread of the programs.
struct RunCost {
	double			program = 0;
	double			xServer = 0;
	double			sound = 0;
	double			wakeUps = 0;
};

// Context switches of every thread of the process, each one a sleep or a
// preemption; -1 when it cannot be read.
long WakeUps(pid_t pid);

// Measures the running programs from `from` to `to` seconds after start
// (seconds of the steady clock), then ends them. False, with the reason in
// *error, when one of them ended before `to` or could not be read: a run
// that did not do its work is no figure. xServer or sound may be -1.
bool MeasureRun(const std::vector<pid_t>& programs, pid_t xServer, pid_t sound,
	double start, double from, double to, RunCost* cost, std::string* error);

// Ends a child: asked first, killed when it has not ended in 5 s.
void Stop(pid_t pid);

// Seconds of the steady clock.
double SteadyNow();

#endif
