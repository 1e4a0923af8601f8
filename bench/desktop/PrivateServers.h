#ifndef PRIVATE_SERVERS_H
#define PRIVATE_SERVERS_H

#include <sys/types.h>

#include <string>

// An X server (Xvfb) of the benchmark's own, never the desktop's; its
// display name, or "" with *error set.
std::string StartXServer(int width, int height, pid_t* server,
	std::string* error);

// A PulseAudio server with one null output, whose monitor is then the
// default source, its files in folder: never the machine's own. Its
// socket, or "" when PulseAudio is not installed or did not start.
std::string StartSoundServer(const std::string& folder, pid_t* server);

#endif
