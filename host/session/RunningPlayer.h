#ifndef RUNNING_PLAYER_H
#define RUNNING_PLAYER_H

#include <string>
#include <vector>

struct Options;

// The player a second start finds already running for this user: its
// files go to that one over the session bus, so one window plays them.
class RunningPlayer {
public:
	// Where the running player takes files: Open(aay paths, b play).
	static	const char* const kBusName;
	static	const char* const kObjectPath;
	static	const char* const kInterface;

	// True when a running player took this start's files, and this start
	// is to end with *status. False when it runs itself: no files, options
	// that only a run of its own can honour, no bus, or no player on it.
	static	bool			HandOver(const Options& options, int* status);

	// False for what a peer is told, or a run of its own, cannot use.
	static	bool			CanHandOver(const Options& options);
};

#endif
