#include "TerminalProgram.h"

#include <pty.h>
#include <unistd.h>

TerminalProgram::~TerminalProgram()
{
	Close();
}


pid_t
TerminalProgram::Start(const std::vector<std::string>& args,
	const std::vector<std::string>& env)
{
	Close();
	// A terminal of a usual size, so that the bars are as many as usual.
	struct winsize size = {};
	size.ws_row = 40;
	size.ws_col = 120;
	pid_t pid = forkpty(&fMaster, NULL, NULL, &size);
	if (pid == 0) {
		std::vector<char*> argv;
		for (const std::string& arg : args)
			argv.push_back(const_cast<char*>(arg.c_str()));
		argv.push_back(NULL);
		std::vector<char*> envp;
		for (const std::string& entry : env)
			envp.push_back(const_cast<char*>(entry.c_str()));
		envp.push_back(NULL);
		execve(argv[0], argv.data(), envp.data());
		_exit(127);
	}
	if (pid < 0) {
		fMaster = -1;
		return -1;
	}
	const int master = fMaster;
	fReader = std::thread([master] {
		char buffer[4096];
		// Ends with an error once the program and its terminal are gone.
		while (read(master, buffer, sizeof(buffer)) > 0) {
		}
	});
	return pid;
}


void
TerminalProgram::Close()
{
	if (fReader.joinable())
		fReader.join();
	if (fMaster >= 0)
		close(fMaster);
	fMaster = -1;
}
