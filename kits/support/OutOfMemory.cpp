/*
 * Keeps one handler for the process, atomic because threads may report while it is set; without
 * one, _exit ends the process, skipping exit handlers.
 */
#include "OutOfMemory.h"

#include <atomic>

#include <unistd.h>

namespace BPrivate {

static std::atomic<out_of_memory_handler> sHandler{nullptr};


void
SetOutOfMemoryHandler(out_of_memory_handler handler)
{
	sHandler = handler;
}


void
ReportOutOfMemory()
{
	out_of_memory_handler handler = sHandler;
	if (handler != nullptr) {
		handler();
		return;
	}
	// Nothing here may allocate.
	static const char kLine[] = "out of memory\n";
	ssize_t ignored = write(STDERR_FILENO, kLine, sizeof(kLine) - 1);
	(void)ignored;
	_exit(1);
}

}	// namespace BPrivate
