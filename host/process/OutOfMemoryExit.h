#ifndef OUT_OF_MEMORY_EXIT_H
#define OUT_OF_MEMORY_EXIT_H

class PlayerRequests;

// An allocation that fails anywhere in the player ends the run as a
// run-time failure: one line "out of memory", the add-ons destroyed (and
// so their settings stored) where the player thread can still do it, exit
// status 1; never an abort. Installed once, first thing in main.
void EndRunOnOutOfMemory();
// The run to stop once memory has run out; NULL for none.
void StopOnOutOfMemory(PlayerRequests* requests);

// Prints the line once, asks the run to stop and gives it a few seconds
// to end on its own. Never allocates.
void ReportOutOfMemory();
bool OutOfMemoryReported();

#endif
