#ifndef PROCESS_COST_H
#define PROCESS_COST_H

#include <sys/types.h>

#include <string>
#include <vector>

// utime + stime of a process, in seconds; -1 when it cannot be read.
double ProcessCpu(pid_t pid);

// Starts args[0] with exactly env, its output and errors appended to log.
pid_t StartLogged(const std::vector<std::string>& args,
	const std::vector<std::string>& env, const std::string& log);

#endif
