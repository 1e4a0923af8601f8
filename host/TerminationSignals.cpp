/*
 * Turns SIGTERM and SIGINT into a stop request: the handler loads a shared atomic pointer, which
 * is set before the handlers are installed and cleared after the default actions are back.
 */
#include "TerminationSignals.h"

#include "PlayerRequests.h"

#include <atomic>
#include <csignal>


namespace {

std::atomic<PlayerRequests*> sRequests{nullptr};

static_assert(std::atomic<PlayerRequests*>::is_always_lock_free
	&& std::atomic<bool>::is_always_lock_free,
	"the signal handler may only touch lock-free atomics");


void
RequestStop(int)
{
	PlayerRequests* requests = sRequests.load();
	if (requests != nullptr)
		requests->RequestStop();
}

}	// namespace


void
StopOnTerminationSignals(PlayerRequests* requests)
{
	sRequests = requests;
	struct sigaction action = {};
	action.sa_handler = RequestStop;
	sigemptyset(&action.sa_mask);
	// SA_RESETHAND drops the handler once it runs, so a second signal of the same kind ends the
	// process even if the stop hangs.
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
}
