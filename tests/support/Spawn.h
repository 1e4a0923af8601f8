#ifndef SPAWN_H
#define SPAWN_H

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// Starts a program (looked up in PATH) with this process's environment
// changed by changes (an empty value removes the variable), its input
// empty and its output to the files named ("" leaves it where ours goes;
// the same file twice takes both in turn), in folder when one is given.
// Safe while the test runs threads of its own: nothing but exec happens
// in the child.
pid_t Spawn(const std::vector<std::string>& arguments,
	const std::map<std::string, std::string>& changes,
	const std::string& out = "/dev/null", const std::string& err = "/dev/null",
	const std::string& folder = "");

// The exit status, or -1 when it did not exit by itself.
int WaitFor(pid_t child);

#endif
