#ifndef TERMINAL_PROGRAM_H
#define TERMINAL_PROGRAM_H

#include <sys/types.h>

#include <string>
#include <thread>
#include <vector>

// A program that draws in a terminal, run on a pseudo-terminal of its own
// whose output is read and dropped, so that it draws as it would on
// screen and never blocks on a full terminal.
class TerminalProgram {
public:
							TerminalProgram() = default;
							~TerminalProgram();
							TerminalProgram(const TerminalProgram&) = delete;
			TerminalProgram& operator=(const TerminalProgram&) = delete;

	// Its process id, or -1.
			pid_t			Start(const std::vector<std::string>& args,
								const std::vector<std::string>& env);
	// After the process has ended: the output's reader ends too.
			void			Close();

private:
			int				fMaster = -1;
			std::thread		fReader;
};

#endif
