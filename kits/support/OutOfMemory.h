#ifndef _KITS_OUT_OF_MEMORY_H
#define _KITS_OUT_OF_MEMORY_H

namespace BPrivate {

// The kits' own threads (loopers, the clock) catch an allocation that
// failed in what they ran, report it here and go on, so that their locks
// are released and their windows can still be quit. What the run does
// about it is the program's: without a handler the process ends with one
// line and status 1.
typedef void (*out_of_memory_handler)();

void SetOutOfMemoryHandler(out_of_memory_handler handler);
void ReportOutOfMemory();

}	// namespace BPrivate

#endif
