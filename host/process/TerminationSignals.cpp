#include "process/TerminationSignals.h"

#include "shared/PlayerRequests.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>
#include <unistd.h>


namespace {

// The handler only writes a byte: taking the requests' lock there could
// deadlock against the very thread the signal interrupted.
int sPipe[2] = {-1, -1};
std::thread sWatcher;
std::atomic<PlayerRequests*> sRequests{nullptr};

static_assert(std::atomic<PlayerRequests*>::is_always_lock_free
		&& std::atomic<bool>::is_always_lock_free,
	"the signal handler may only touch lock-free atomics");

const char kSignalled = 's';
const char kDone = 'd';


void
NoteSignal(int)
{
	int saved = errno;
	// Seen at the player's next look even when no watcher could start.
	if (PlayerRequests* requests = sRequests.load())
		requests->MarkStopped();
	ssize_t written = write(sPipe[1], &kSignalled, 1);
	(void)written;
	errno = saved;
}


void
Watch(PlayerRequests* requests)
{
	for (;;) {
		char byte;
		ssize_t got = read(sPipe[0], &byte, 1);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0 || byte == kDone)
			return;
		requests->RequestStop();
	}
}

}	// namespace


void
StopOnTerminationSignals(PlayerRequests* requests)
{
	sRequests = requests;
	if (pipe(sPipe) != 0)
		sPipe[0] = sPipe[1] = -1;
	else {
		try {
			sWatcher = std::thread(Watch, requests);
		} catch (...) {
			// No thread to wake the player: the stop flag alone must do.
		}
	}
	struct sigaction action = {};
	action.sa_handler = NoteSignal;
	sigemptyset(&action.sa_mask);
	action.sa_flags = SA_RESTART | SA_RESETHAND;
	sigaction(SIGTERM, &action, NULL);
	sigaction(SIGINT, &action, NULL);
}


void
RestoreTerminationSignals()
{
	signal(SIGTERM, SIG_DFL);
	signal(SIGINT, SIG_DFL);
	sRequests = nullptr;
	if (sWatcher.joinable()) {
		ssize_t written = write(sPipe[1], &kDone, 1);
		(void)written;
		sWatcher.join();
	}
	if (sPipe[0] < 0)
		return;
	close(sPipe[0]);
	close(sPipe[1]);
	sPipe[0] = sPipe[1] = -1;
}
