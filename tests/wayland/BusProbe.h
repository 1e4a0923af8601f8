#ifndef BUS_PROBE_H
#define BUS_PROBE_H

#include <atomic>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;

// The test's own look at a session bus: who is on it, calls as any
// program could make them, and a count of the calls going by.
class BusProbe {
public:
							BusProbe();
							~BusProbe();

			bool			Open(const std::string& address);
			std::vector<std::string> UniqueNames();
	// Calls with (ii) and no answer wanted back but an error's name ("" on
	// success).
			std::string		CallMoved(const std::string& destination,
								int x, int y);
	// A boolean answer of service's method with one string argument.
			bool			CallBool(const char* service, const char* path,
								const char* interface, const char* method,
								const char* argument, bool* value);

	// Counts from now on the calls of member on the bus (as a monitor
	// does, on a connection of its own).
			bool			WatchCalls(const std::string& address,
								const char* member);
			int				Calls() const { return fCalls; }

private:
			GDBusConnection* fConnection;
			GDBusConnection* fMonitor;
			std::string		fMember;
			std::atomic<int> fCalls;
			unsigned int	fFilter;
};

#endif
