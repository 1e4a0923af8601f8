#include "PausedCost.h"
#include "ProcessCost.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The player is paused a second in; measured from 4 s to 20 s of the run.
const double kFrom = 4;
const double kTo = 20;

// CPU seconds of a process; 0 for none or one that cannot be read.
double
Cpu(pid_t pid)
{
	if (pid <= 0)
		return 0;
	return std::max(0.0, ProcessCpu(pid));
}


// Context switches of every thread of the process: its wake-ups.
long
WakeUps(pid_t pid)
{
	std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	DIR* dir = opendir(tasks.c_str());
	if (dir == NULL)
		return 0;
	long total = 0;
	while (struct dirent* entry = readdir(dir)) {
		if (entry->d_name[0] == '.')
			continue;
		std::ifstream in(tasks + "/" + entry->d_name + "/status");
		std::string line;
		while (std::getline(in, line)) {
			if (line.rfind("voluntary_ctxt_switches:", 0) == 0
				|| line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
				total += atol(line.substr(line.find(':') + 1).c_str());
		}
	}
	closedir(dir);
	return total;
}


struct Cost {
	double program = -1;	// ms of CPU per second
	double xServer = 0;
	double sound = 0;
	double wakeUps = 0;		// per second, the whole process
};

Cost
MeasureRun(const std::vector<std::string>& args,
	const std::vector<std::string>& env, const std::string& log, pid_t xServer,
	pid_t sound)
{
	auto sleepUntil = [](auto when) { std::this_thread::sleep_until(when); };
	auto start = std::chrono::steady_clock::now();
	pid_t program = StartLogged(args, env, log);
	Cost cost;
	if (program <= 0)
		return cost;
	sleepUntil(start + std::chrono::duration<double>(kFrom));
	auto from = std::chrono::steady_clock::now();
	double programFrom = Cpu(program), xFrom = Cpu(xServer);
	double soundFrom = Cpu(sound);
	long wakeFrom = WakeUps(program);
	sleepUntil(start + std::chrono::duration<double>(kTo));
	const double span = std::chrono::duration<double>(
		std::chrono::steady_clock::now() - from)
							.count();
	bool running = waitpid(program, NULL, WNOHANG) == 0;
	// A process that cannot be read, or a wait that did not wait, is no
	// figure.
	if (running && (wakeFrom == 0 || span < (kTo - kFrom) / 2)) {
		fprintf(stderr,
			"bench_desktop: could not measure pid %d (%.1f s, "
			"%ld wake-ups at the start)\n",
			(int)program, span, wakeFrom);
		running = false;
	}
	if (running) {
		cost.program = (Cpu(program) - programFrom) * 1000 / span;
		cost.xServer = (Cpu(xServer) - xFrom) * 1000 / span;
		cost.sound = (Cpu(sound) - soundFrom) * 1000 / span;
		cost.wakeUps = (WakeUps(program) - wakeFrom) / span;
	}
	kill(program, SIGTERM);
	waitpid(program, NULL, 0);
	return cost;
}


// A PulseAudio server with one null output, its files in folder; its
// socket, or "" when there is none to start.
std::string
StartSoundServer(const std::string& folder, pid_t* server)
{
	*server = -1;
	if (access("/usr/bin/pulseaudio", X_OK) != 0)
		return "";
	std::string runtime = folder + "/pulse";
	mkdir(runtime.c_str(), 0700);
	std::string socket = runtime + "/native";
	*server = StartLogged({"/usr/bin/pulseaudio", "-n", "--daemonize=no",
							  "--exit-idle-time=-1", "--disallow-exit", "-F",
							  "/dev/null", "-L",
							  "module-null-sink sink_name=BenchOut", "-L",
							  "module-native-protocol-unix socket=" + socket},
		{"HOME=" + folder, "PULSE_RUNTIME_PATH=" + runtime,
			"XDG_RUNTIME_DIR=" + runtime},
		"/dev/null");
	for (int i = 0; i < 100; i++) {
		if (access(socket.c_str(), F_OK) == 0)
			return socket;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	kill(*server, SIGTERM);
	waitpid(*server, NULL, 0);
	*server = -1;
	return "";
}

}	// namespace


std::string
PausedCostRows(const std::string& program,
	const std::vector<std::string>& environment, pid_t xServer,
	const std::string& folder, const std::string& song)
{
	const std::string play = folder + "/play.script";
	const std::string pause = folder + "/pause.script";
	std::ofstream(play) << "";
	std::ofstream(pause) << "1 key SPACE\n";
	const std::string log = folder + "/paused.log";

	pid_t sound = -1;
	std::string socket = StartSoundServer(folder, &sound);
	struct Run {
		const char* what;
		bool muted;
		const std::string& script;
	} runs[] = {
		{"playing, --mute", true, play},
		{"paused, --mute", true, pause},
		{"playing, sound to a null sink", false, play},
		{"paused, sound to a null sink", false, pause},
	};
	std::string rows;
	char row[160];
	snprintf(row, sizeof(row), "%-44s %10s %8s %8s %9s\n",
		"seconds 4 to 20 of a run", "orphix", "X", "sound", "wake-ups");
	rows += row;
	for (const Run& run : runs) {
		if (!run.muted && socket.empty())
			continue;
		std::vector<std::string> args = {program, "--settings",
			folder + "/paused-settings", "--script", run.script};
		std::vector<std::string> env = environment;
		if (run.muted)
			args.push_back("--mute");
		else
			env.push_back("PULSE_SERVER=unix:" + socket);
		args.push_back(song);
		Cost cost = MeasureRun(args, env, log, xServer, run.muted ? -1 : sound);
		if (cost.program < 0) {
			fprintf(stderr, "bench_desktop: no figures for \"%s\"\n", run.what);
			continue;
		}
		snprintf(row, sizeof(row), "%-44s %10.2f %8.2f %8.2f %9.1f\n", run.what,
			cost.program, cost.xServer, cost.sound, cost.wakeUps);
		rows += row;
	}
	rows += "(CPU ms per second; wake-ups per second, every thread; "
			"reported)\n";
	if (sound > 0) {
		kill(sound, SIGTERM);
		waitpid(sound, NULL, 0);
	}
	return rows;
}
