/*
 * Polls against the steady clock, so a change of the system time does not alter a wait; reap
 * builds on wait_for with a waitpid that does not block.
 */
#include "Polling.h"

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>


bool
wait_for(const std::function<bool()>& condition, int milliseconds)
{
	auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::milliseconds(milliseconds);
	while (std::chrono::steady_clock::now() < deadline) {
		if (condition())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(40));
	}
	// Asks once more, so a condition met during the last sleep still counts and a time of 0 still
	// asks once.
	return condition();
}


int
reap(pid_t pid, int milliseconds)
{
	int status = 0;
	bool done = wait_for([&] { return waitpid(pid, &status, WNOHANG) == pid; },
		milliseconds);
	if (!done) {
		kill(pid, SIGKILL);
		// Collects the killed child, so that no zombie is left.
		waitpid(pid, &status, 0);
		return -1;
	}
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
