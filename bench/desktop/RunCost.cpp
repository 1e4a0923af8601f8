#include "RunCost.h"

#include "ProcessCost.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

// The threads' ids of a process; empty when it is gone.
std::vector<std::string>
Tasks(pid_t pid)
{
	std::vector<std::string> tasks;
	std::string folder = "/proc/" + std::to_string(pid) + "/task";
	DIR* dir = opendir(folder.c_str());
	if (dir == NULL)
		return tasks;
	while (struct dirent* entry = readdir(dir)) {
		if (entry->d_name[0] != '.')
			tasks.push_back(folder + "/" + entry->d_name);
	}
	closedir(dir);
	return tasks;
}


// CPU seconds of every thread of the process, to the nanosecond from the
// scheduler's own count; the clock ticks of /proc/PID/stat (10 ms each)
// would make a few ms per second of an X server read 20 % off either way.
// -1 when it cannot be read.
double
ThreadsCpu(pid_t pid)
{
	if (pid <= 0)
		return -1;
	double total = 0;
	bool read = false;
	for (const std::string& task : Tasks(pid)) {
		std::ifstream in(task + "/schedstat");
		double nanoseconds;
		if (in >> nanoseconds) {
			total += nanoseconds * 1e-9;
			read = true;
		}
	}
	return read ? total : ProcessCpu(pid);
}


bool
Ended(pid_t pid)
{
	int status;
	return waitpid(pid, &status, WNOHANG) == pid;
}

}	// namespace


void
Stop(pid_t pid)
{
	kill(pid, SIGTERM);
	for (int i = 0; i < 250; i++) {
		if (Ended(pid))
			return;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	kill(pid, SIGKILL);
	waitpid(pid, NULL, 0);
}


double
SteadyNow()
{
	return std::chrono::duration<double>(
		std::chrono::steady_clock::now().time_since_epoch())
		.count();
}


long
WakeUps(pid_t pid)
{
	std::vector<std::string> tasks = Tasks(pid);
	if (tasks.empty())
		return -1;
	long total = 0;
	for (const std::string& task : tasks) {
		std::ifstream in(task + "/status");
		std::string line;
		while (std::getline(in, line)) {
			if (line.rfind("voluntary_ctxt_switches:", 0) == 0
				|| line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
				total += atol(line.substr(line.find(':') + 1).c_str());
		}
	}
	return total;
}


bool
MeasureRun(const std::vector<pid_t>& programs, pid_t xServer, pid_t sound,
	double start, double from, double to, RunCost* cost, std::string* error)
{
	auto sleepUntil = [](double when) {
		double left = when - SteadyNow();
		if (left > 0)
			std::this_thread::sleep_for(std::chrono::duration<double>(left));
	};
	// Samples of everything at one moment: the programs, then the servers.
	struct Sample {
		double when = 0;
		double program = 0;
		double xServer = 0;
		double sound = 0;
		long wakeUps = 0;
		bool read = true;
	};
	// Reaped here are never signalled after: their ids may be taken again.
	std::vector<bool> reaped(programs.size(), false);
	auto take = [&](Sample* sample) {
		sample->when = SteadyNow();
		for (size_t i = 0; i < programs.size(); i++) {
			const pid_t program = programs[i];
			double cpu = ThreadsCpu(program);
			long wakeUps = WakeUps(program);
			if (Ended(program))
				reaped[i] = true;
			if (cpu < 0 || wakeUps < 0 || reaped[i])
				sample->read = false;
			sample->program += cpu;
			sample->wakeUps += wakeUps;
		}
		sample->xServer = xServer > 0 ? ThreadsCpu(xServer) : 0;
		sample->sound = sound > 0 ? ThreadsCpu(sound) : 0;
	};

	Sample first, last;
	sleepUntil(start + from);
	take(&first);
	if (first.read) {
		sleepUntil(start + to);
		take(&last);
	}
	for (size_t i = 0; i < programs.size(); i++) {
		if (reaped[i])
			continue;
		Stop(programs[i]);
	}
	if (!first.read || !last.read) {
		*error = "it ended or could not be read before "
			+ std::to_string((int)(first.read ? to : from)) + " s";
		return false;
	}
	const double span = last.when - first.when;
	// A sleep cut short leaves too little to be a figure.
	if (span < (to - from) / 2) {
		*error = "measured over only " + std::to_string(span) + " s";
		return false;
	}
	cost->program = (last.program - first.program) * 1000 / span;
	cost->xServer = (last.xServer - first.xServer) * 1000 / span;
	cost->sound = (last.sound - first.sound) * 1000 / span;
	cost->wakeUps = (last.wakeUps - first.wakeUps) / span;
	if (!(cost->program > 0)) {
		*error = "it used no CPU at all: it did not run";
		return false;
	}
	return true;
}
