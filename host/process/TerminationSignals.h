#ifndef TERMINATION_SIGNALS_H
#define TERMINATION_SIGNALS_H

class PlayerRequests;

// SIGTERM and SIGINT end the run as File/Quit does, so the add-ons store
// their settings and a recording is finished. A second signal ends the
// process at once, for a run that no longer answers.
void StopOnTerminationSignals(PlayerRequests* requests);
// The default actions again, before the requests go.
void RestoreTerminationSignals();

#endif
