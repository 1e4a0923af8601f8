#ifndef COMMAND_OUTPUT_H
#define COMMAND_OUTPUT_H

#include <string>

// What a shell command writes to standard output, its last line breaks
// taken off; empty when it cannot be started.
std::string CommandOutput(const std::string& command);

#endif
