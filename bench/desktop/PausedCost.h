#ifndef PAUSED_COST_H
#define PAUSED_COST_H

#include <sys/types.h>

#include <string>
#include <vector>

// What the player costs paused, next to playing, on the given X server:
// muted, and with sound on the given sound server when there is one
// (socket not empty): rows for the benchmark's report, never a verdict.
std::string PausedCostRows(const std::string& program,
	const std::vector<std::string>& environment, pid_t xServer, pid_t sound,
	const std::string& socket, const std::string& folder,
	const std::string& song);

#endif
