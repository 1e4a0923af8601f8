#ifndef PRIVATE_BUS_H
#define PRIVATE_BUS_H

#include <string>
#include <sys/types.h>

// A session bus of the test's own (dbus-daemon --session), never the
// machine's; stopped when this goes.
class PrivateBus {
public:
							PrivateBus();
							~PrivateBus();

			bool			IsRunning() const { return !fAddress.empty(); }
	const	std::string&	Address() const { return fAddress; }
	// Gone at once, as a crashed daemon is.
			void			Kill();

private:
			pid_t			fDaemon = -1;
			std::string		fAddress;
};

#endif
