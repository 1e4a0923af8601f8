/*
 * Runs a dbus-daemon as a child process and learns its address through a pipe on the child's
 * standard output. The address stays empty if that fails, which is how IsRunning() tells.
 */
#include "PrivateBus.h"

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>


PrivateBus::PrivateBus()
{
	int output[2];
	if (pipe(output) != 0)
		return;
	fDaemon = fork();
	if (fDaemon == 0) {
		dup2(output[1], STDOUT_FILENO);
		// Its complaints about fd limits are no test's business.
		int quiet = open("/dev/null", O_WRONLY);
		if (quiet >= 0)
			dup2(quiet, STDERR_FILENO);
		close(output[0]);
		close(output[1]);
		execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork",
			"--nopidfile", "--print-address=1", (char*)NULL);
		_exit(127);
	}
	// With the parent's write end closed, a child that exits early ends the read at once.
	close(output[1]);
	// The daemon prints its address once it listens.
	std::string line;
	pollfd wait = {output[0], POLLIN, 0};
	while (fDaemon > 0 && line.find('\n') == std::string::npos
		&& poll(&wait, 1, 5000) > 0) {
		char buffer[256];
		ssize_t got = read(output[0], buffer, sizeof(buffer));
		if (got <= 0)
			break;
		line.append(buffer, got);
	}
	close(output[0]);
	size_t end = line.find('\n');
	if (end != std::string::npos)
		fAddress = line.substr(0, end);
}


PrivateBus::~PrivateBus()
{
	if (fDaemon <= 0)
		return;
	kill(fDaemon, SIGTERM);
	int status;
	waitpid(fDaemon, &status, 0);
}


void
PrivateBus::Kill()
{
	if (fDaemon <= 0)
		return;
	kill(fDaemon, SIGKILL);
	int status;
	waitpid(fDaemon, &status, 0);
	// Keeps the destructor from signalling a process id already reaped, which may belong to
	// another process by then.
	fDaemon = -1;
}
