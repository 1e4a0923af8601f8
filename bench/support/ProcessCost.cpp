/*
 * Reads the processor time a running process has used so far, and starts a program with its output
 * sent to a log. The two are independent.
 */
#include "ProcessCost.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

double
ProcessCpu(pid_t pid)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
	std::string text((std::istreambuf_iterator<char>(in)),
		std::istreambuf_iterator<char>());
	// The command name stands in parentheses and may itself hold spaces or a ')', so counting
	// starts after the last one. A process that is gone leaves no text and gives -1.
	size_t close = text.rfind(')');
	if (close == std::string::npos)
		return -1;
	std::istringstream fields(text.substr(close + 2));
	std::string field;
	double ticks = 0;
	// Fields 3 on; utime and stime are fields 14 and 15.
	for (int index = 3; index <= 15 && fields >> field; index++) {
		if (index >= 14)
			ticks += atof(field.c_str());
	}
	// Ticks to seconds: 250 user and 50 system ticks at 100 per second give 3.
	return ticks / sysconf(_SC_CLK_TCK);
}


pid_t
StartLogged(const std::vector<std::string>& args,
	const std::vector<std::string>& env, const std::string& log)
{
	pid_t pid = fork();
	if (pid != 0)
		return pid;
	int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
	if (out >= 0) {
		dup2(out, 1);
		dup2(out, 2);
	}
	std::vector<char*> argv;
	for (const std::string& arg : args)
		argv.push_back(const_cast<char*>(arg.c_str()));
	argv.push_back(NULL);
	std::vector<char*> envp;
	for (const std::string& entry : env)
		envp.push_back(const_cast<char*>(entry.c_str()));
	envp.push_back(NULL);
	// execve searches no PATH, so args must begin with a usable path, and env replaces the whole
	// environment. It returns only on failure.
	execve(argv[0], argv.data(), envp.data());
	_exit(127);
}
