/*
 * Runs the program four times, one run after another, and turns each run's figures into a row of
 * text. StartLogged launches a run, then MeasureRun samples it at both ends of the window and
 * stops it, so that runs never overlap. A run that gives no figures is named on stderr and leaves
 * no row.
 */
#include "PausedCost.h"

#include "ProcessCost.h"
#include "RunCost.h"

#include <cstdio>
#include <fstream>

namespace {

// The player is paused a second in; measured from 4 s to 12 s of the run.
const double kFrom = 4;
const double kTo = 12;

}	// namespace


std::string
PausedCostRows(const std::string& program,
	const std::vector<std::string>& environment, pid_t xServer, pid_t sound,
	const std::string& socket, const std::string& folder,
	const std::string& song)
{
	const std::string play = folder + "/play.script";
	const std::string pause = folder + "/pause.script";
	// Playing gets a script too, an empty one, so that its command line differs from the paused
	// run's in the script's name alone.
	std::ofstream(play) << "";
	std::ofstream(pause) << "1 key SPACE\n";
	const std::string log = folder + "/paused.log";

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
	char row[200];
	snprintf(row, sizeof(row), "%-36s %10s %8s %8s %9s\n",
		"seconds 4 to 12 of a run", "orphix", "X", "sound", "wake-ups");
	rows += row;
	for (const Run& run : runs) {
		if (!run.muted && socket.empty()) {
			fprintf(stderr, "bench_desktop: no sound server: \"%s\" skipped\n",
				run.what);
			continue;
		}
		std::vector<std::string> args = {program, "--settings",
			folder + "/paused-settings", "--script", run.script};
		std::vector<std::string> env = environment;
		if (run.muted)
			args.push_back("--mute");
		else
			env.push_back("PULSE_SERVER=unix:" + socket);
		args.push_back(song);
		// Taken before the launch, so the window counts from here and includes start-up.
		const double start = SteadyNow();
		pid_t pid = StartLogged(args, env, log);
		RunCost cost;
		std::string error;
		// The pid is tested first because MeasureRun signals what it is given, and kill() with -1
		// reaches far more than one process.
		if (pid <= 0
			|| !MeasureRun({pid}, xServer, run.muted ? -1 : sound, start, kFrom,
				kTo, &cost, &error)) {
			fprintf(stderr, "bench_desktop: no figures for \"%s\": %s (%s)\n",
				run.what, pid <= 0 ? "cannot start it" : error.c_str(),
				log.c_str());
			continue;
		}
		char soundCost[32] = "-";
		if (!run.muted)
			snprintf(soundCost, sizeof(soundCost), "%.2f", cost.sound);
		snprintf(row, sizeof(row), "%-36s %10.2f %8.2f %8s %9.1f\n", run.what,
			cost.program, cost.xServer, soundCost, cost.wakeUps);
		rows += row;
	}
	rows += "(CPU ms per second; wake-ups per second, every thread; "
			"reported)\n";
	return rows;
}
