#include "process/OutOfMemoryExit.h"

#include "shared/PlayerRequests.h"

#include <OutOfMemory.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <unistd.h>


namespace {

// Long enough for the add-ons to store their settings, short enough that
// a run stuck on a lock that a failed thread left still ends.
const unsigned kGraceSeconds = 5;

std::atomic<bool> sReported{false};
std::atomic<PlayerRequests*> sRequests{nullptr};


[[noreturn]] void
ExitNow()
{
	fflush(stdout);
	_exit(1);
}


void
GraceOver(int)
{
	_exit(1);
}


// Reached when a bad_alloc escapes a thread or a destructor: nothing can
// be unwound any more, but it is still an exit 1, not an abort.
[[noreturn]] void
Terminate()
{
	bool outOfMemory = false;
	if (std::exception_ptr current = std::current_exception()) {
		try {
			std::rethrow_exception(current);
		} catch (const std::bad_alloc&) {
			outOfMemory = true;
		} catch (...) {
		}
	}
	if (outOfMemory) {
		ReportOutOfMemory();
		ExitNow();
	}
	std::abort();
}

}	// namespace


void
EndRunOnOutOfMemory()
{
	std::set_terminate(Terminate);
	BPrivate::SetOutOfMemoryHandler(ReportOutOfMemory);
	struct sigaction action = {};
	action.sa_handler = GraceOver;
	sigemptyset(&action.sa_mask);
	sigaction(SIGALRM, &action, NULL);
}


void
StopOnOutOfMemory(PlayerRequests* requests)
{
	sRequests = requests;
}


void
ReportOutOfMemory()
{
	if (sReported.exchange(true))
		return;
	static const char kLine[] = "orphix: out of memory\n";
	ssize_t ignored = write(STDERR_FILENO, kLine, sizeof(kLine) - 1);
	(void)ignored;
	PlayerRequests* requests = sRequests;
	if (requests != nullptr)
		requests->RequestStop();
	alarm(kGraceSeconds);
}


bool
OutOfMemoryReported()
{
	return sReported;
}
