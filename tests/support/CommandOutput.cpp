/*
 * Runs the command through popen and gathers its output in pieces of up to 512 bytes until fread
 * returns nothing.
 */
#include "CommandOutput.h"

#include <stdio.h>


std::string
CommandOutput(const std::string& command)
{
	std::string output;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == NULL)
		return output;
	char buffer[512];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, got);
	pclose(pipe);
	while (!output.empty() && output.back() == '\n')
		output.pop_back();
	return output;
}
