// What playing costs on a desktop, next to the floor of the same work, in
// one run on a private X server (Xvfb, 1920x1080) and a private sound
// server with a null output: the floor program (bench_floor), orphix
// --mute, orphix --mute with no add-on, orphix with sound, and a terminal
// bar visualizer reading the output's monitor beside paplay playing the
// file, when one is given. Each runs for the same seconds of the same
// music, in rounds whose order turns, so that a machine whose speed drifts
// still compares like with like. For each: min / median / max of ms of CPU
// per second of audio of the program, the X server and the sound server,
// and the wake-ups per second of every thread of the program; each median
// also as a ratio to the floor's in the same round. Last, what the player
// costs paused next to playing. Pin it (taskset) to cores of its own: what
// it starts runs on them too.

#include "PausedCost.h"
#include "PrivateServers.h"
#include "ProcessCost.h"
#include "RunCost.h"
#include "TerminalProgram.h"

#include <sources/DemoTune.h>

#include <SupportDefs.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Start-up is left out: each run is measured from this many seconds in.
const double kLeadIn = 3;

const char* kSynopsis =
	"usage: bench_desktop [--seconds S] [--rounds N] [--file FILE]\n"
	"                     [--program ORPHIX] [--visualizer PROGRAM]\n"
	"                     [--compare ORPHIX] [--no-paused]\n";
const char* kOptions =
	"  --seconds S           seconds measured in each run (default 12)\n"
	"  --rounds N            rounds of every run (default 3)\n"
	"  --file FILE           music to play, at least S + 5 seconds long\n"
	"                        (default: a fixture made with ffmpeg)\n"
	"  --program ORPHIX      the player to measure (default: the one built\n"
	"                        beside this)\n"
	"  --visualizer PROGRAM  a terminal bar visualizer that reads the default\n"
	"                        sound source: measured beside paplay\n"
	"  --compare ORPHIX      another build of the player, its rows in the\n"
	"                        same rounds (before and after a change)\n"
	"  --no-paused           leave out the paused and playing rows\n";


struct Settings {
	double seconds = 12;
	int rounds = 3;
	std::string file;
	std::string program = ORPHIX_PROGRAM;
	std::string floor = FLOOR_PROGRAM;
	std::string visualizer;
	std::string compare;
	bool paused = true;
};


int
UsageError(const std::string& message)
{
	fprintf(stderr, "bench_desktop: %s\n%s", message.c_str(), kSynopsis);
	return 2;
}


// 0 when parsed, else the exit status.
int
ParseCommandLine(int argc, char** argv, Settings* settings, bool* help)
{
	*help = false;
	for (int i = 1; i < argc; i++) {
		const std::string arg = argv[i];
		if (arg == "-h" || arg == "--help") {
			*help = true;
			return 0;
		}
		if (arg == "--no-paused") {
			settings->paused = false;
			continue;
		}
		const bool valued = arg == "--seconds" || arg == "--rounds"
			|| arg == "--file" || arg == "--program" || arg == "--visualizer"
			|| arg == "--compare";
		if (!valued) {
			if (arg.size() > 1 && arg[0] == '-')
				return UsageError("unknown option " + arg);
			return UsageError("unexpected argument '" + arg + "'");
		}
		if (i + 1 == argc)
			return UsageError("option " + arg + " needs a value");
		const std::string value = argv[++i];
		char* end = NULL;
		errno = 0;
		if (arg == "--seconds") {
			settings->seconds = strtod(value.c_str(), &end);
			if (errno != 0 || end == value.c_str() || *end != '\0'
				|| !(settings->seconds >= 2 && settings->seconds <= 3600))
				return UsageError("bad value '" + value
					+ "' for --seconds: expected 2 to 3600");
		} else if (arg == "--rounds") {
			long rounds = strtol(value.c_str(), &end, 10);
			if (errno != 0 || end == value.c_str() || *end != '\0' || rounds < 1
				|| rounds > 100)
				return UsageError("bad value '" + value
					+ "' for --rounds: expected 1 to 100");
			settings->rounds = (int)rounds;
		} else if (value.empty())
			return UsageError("bad value '' for " + arg + ": empty path");
		else if (arg == "--file")
			settings->file = value;
		else if (arg == "--program")
			settings->program = value;
		else if (arg == "--compare")
			settings->compare = value;
		else
			settings->visualizer = value;
	}
	return 0;
}


// Runs a program to its end, its output to log; whether it succeeded.
bool
RunToEnd(const std::vector<std::string>& args, const std::string& log)
{
	pid_t pid = StartLogged(args, {"PATH=/usr/bin:/bin"}, log);
	int status = 0;
	return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)
		&& WEXITSTATUS(status) == 0;
}


// The demo under quieter pink noise, as dense as music to decode, long
// enough for a run, as Ogg Vorbis.
bool
MakeFixture(const std::string& folder, double seconds, const std::string& song)
{
	DemoTune demo;
	std::vector<int16> samples((size_t)demo.CountFrames() * 2);
	demo.Read(samples.data(), demo.CountFrames());
	const std::string raw = folder + "/demo.raw";
	std::ofstream(raw, std::ios::binary)
		.write((const char*)samples.data(),
			(std::streamsize)(samples.size() * sizeof(int16)));
	const std::string rate = std::to_string(demo.SampleRate());
	return RunToEnd({"/usr/bin/ffmpeg", "-loglevel", "error", "-y",
						"-stream_loop", "-1", "-f", "s16le", "-ar", rate, "-ac",
						"2", "-i", raw, "-f", "lavfi", "-i",
						"anoisesrc=color=pink:amplitude=0.08:seed=1:"
						"sample_rate="
							+ rate,
						"-filter_complex",
						"[1]aformat=channel_layouts=stereo[noise];"
						"[0][noise]amix=inputs=2:normalize=0",
						"-t", std::to_string((int)std::ceil(seconds)), "-c:a",
						"libvorbis", "-q:a", "4", song},
		folder + "/ffmpeg.log");
}


// The CPUs this runs on, as taskset would write them.
std::string
Pinning()
{
	cpu_set_t set;
	if (sched_getaffinity(0, sizeof(set), &set) != 0)
		return "?";
	std::string list;
	const int count = (int)sysconf(_SC_NPROCESSORS_CONF);
	for (int cpu = 0; cpu < count && cpu < CPU_SETSIZE; cpu++) {
		if (!CPU_ISSET(cpu, &set))
			continue;
		int last = cpu;
		while (last + 1 < count && CPU_ISSET(last + 1, &set))
			last++;
		list += (list.empty() ? "" : ",") + std::to_string(cpu)
			+ (last > cpu ? "-" + std::to_string(last) : "");
		cpu = last;
	}
	return CPU_COUNT(&set) < count ? list : "all (" + list + "), not pinned";
}


std::string
LastLine(const std::string& path)
{
	std::ifstream in(path);
	std::string line, last;
	while (std::getline(in, line)) {
		if (!line.empty())
			last = line;
	}
	return last;
}


enum Kind {
	kFloor,
	kMuted,
	kAlone,
	kSound,
	kPair
};

struct Row {
	Row(Kind kind, const std::string& what, const std::string& program = "")
		:
		kind(kind),
		what(what),
		program(program)
	{
	}

	Kind kind;
	std::string what;
	// The player's rows: which build.
	std::string program;
	std::vector<RunCost> costs;
	// This row's median over the floor's, round by round.
	std::vector<double> programRatios;
	std::vector<double> xRatios;
	bool skipped = false;
};


struct Bench {
	Settings settings;
	std::string folder;
	std::string song;
	pid_t xServer = -1;
	pid_t sound = -1;
	std::string socket;
	std::vector<std::string> env;

	// One run of a row; false, said on stderr, when it gave no figure.
	bool Run(const Row& row, int round, RunCost* cost)
	{
		const std::string log = folder + "/run.log";
		const std::string seconds = std::to_string(
			(int)std::ceil(kLeadIn + settings.seconds + 2));
		std::vector<std::string> runEnv = env;
		const std::string pulse = "PULSE_SERVER=unix:" + socket;
		std::vector<pid_t> pids;
		TerminalProgram terminal;
		switch (row.kind) {
			case kFloor:
				pids.push_back(StartLogged(
					{settings.floor, "--seconds", seconds, song}, runEnv, log));
				break;
			case kMuted:
			case kAlone:
			case kSound:
			{
				std::vector<std::string> args = {row.program, "--settings",
					folder + "/settings", "--seconds", seconds};
				if (row.kind != kSound)
					args.push_back("--mute");
				else
					runEnv.push_back(pulse);
				if (row.kind == kAlone) {
					args.push_back("--add-on");
					args.push_back("none");
				}
				args.push_back(song);
				pids.push_back(StartLogged(args, runEnv, log));
				break;
			}
			case kPair:
				runEnv.push_back(pulse);
				runEnv.push_back("TERM=xterm-256color");
				pids.push_back(terminal.Start({settings.visualizer}, runEnv));
				pids.push_back(StartLogged({"/usr/bin/paplay", song}, runEnv, log));
				break;
		}
		const double start = SteadyNow();
		std::string error;
		bool started = std::all_of(pids.begin(), pids.end(),
			[](pid_t pid) { return pid > 0; });
		bool measured = started
			&& MeasureRun(pids, xServer, row.kind >= kSound ? sound : -1, start,
				kLeadIn, kLeadIn + settings.seconds, cost, &error);
		if (!started) {
			for (pid_t pid : pids) {
				if (pid > 0)
					Stop(pid);
			}
			error = "it did not start";
		}
		terminal.Close();
		if (!measured) {
			std::string last = LastLine(log);
			fprintf(stderr, "bench_desktop: %s, round %d: %s%s%s\n",
				row.what.c_str(),
				round + 1, error.c_str(), last.empty() ? "" : ": ",
				last.c_str());
		}
		unlink(log.c_str());
		return measured;
	}

	// The song, the X server, the sound server and the runs' environment;
	// false, said on stderr, when there is no X server or song.
	bool Prepare()
	{
		song = settings.file;
		if (song.empty()) {
			song = folder + "/music.ogg";
			if (!MakeFixture(folder, kLeadIn + settings.seconds + 5, song)) {
				fprintf(stderr,
					"bench_desktop: cannot make %s with ffmpeg: %s\n",
					song.c_str(), LastLine(folder + "/ffmpeg.log").c_str());
				return false;
			}
		}
		std::string error;
		const std::string display = StartXServer(1920, 1080, &xServer, &error);
		if (display.empty()) {
			fprintf(stderr, "bench_desktop: %s\n", error.c_str());
			return false;
		}
		socket = StartSoundServer(folder, &sound);
		env = {
			"PATH=/usr/bin:/bin",
			"HOME=" + folder,
			"DISPLAY=" + display,
			"XDG_RUNTIME_DIR=" + folder,
			"XDG_CONFIG_HOME=" + folder,
			"DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder + "/no-bus",
		};
		return true;
	}

	// Every row, rounds times, each round starting one row later; ratios
	// to the floor only for rounds where the floor was measured.
	void Measure(std::vector<Row>& rows)
	{
		for (int round = 0; round < settings.rounds; round++) {
			std::vector<RunCost> costs(rows.size());
			std::vector<bool> measured(rows.size(), false);
			for (size_t step = 0; step < rows.size(); step++) {
				size_t index = (round + step) % rows.size();
				if (rows[index].skipped)
					continue;
				measured[index] = Run(rows[index], round, &costs[index]);
				if (measured[index])
					rows[index].costs.push_back(costs[index]);
			}
			for (size_t i = 0; i < rows.size(); i++) {
				if (!measured[i] || !measured[kFloor])
					continue;
				rows[i].programRatios.push_back(
					costs[i].program / costs[kFloor].program);
				if (costs[kFloor].xServer > 0)
					rows[i].xRatios.push_back(
						costs[i].xServer / costs[kFloor].xServer);
			}
		}
	}
};


double
Median(std::vector<double> values)
{
	if (values.empty())
		return NAN;
	std::sort(values.begin(), values.end());
	size_t middle = values.size() / 2;
	return values.size() % 2 == 1 ? values[middle]
								  : (values[middle - 1] + values[middle]) / 2;
}


// "min / median / max", or "-".
std::string
Spread(const std::vector<RunCost>& costs, double RunCost::*field)
{
	if (costs.empty())
		return "-";
	std::vector<double> values;
	for (const RunCost& cost : costs)
		values.push_back(cost.*field);
	std::sort(values.begin(), values.end());
	char text[64];
	snprintf(text, sizeof(text), "%.1f / %.1f / %.1f", values.front(),
		Median(values), values.back());
	return text;
}


std::string
Ratio(const std::vector<double>& ratios)
{
	if (ratios.empty())
		return "-";
	char text[32];
	snprintf(text, sizeof(text), "%.2f", Median(ratios));
	return text;
}


// Every program given runs and the song given reads, before anything starts.
bool
Usable(const Settings& settings)
{
	for (const std::string& program :
		{settings.program, settings.floor, settings.compare}) {
		if (!program.empty() && access(program.c_str(), X_OK) != 0) {
			fprintf(stderr, "bench_desktop: %s: %s\n", program.c_str(),
				strerror(errno));
			return false;
		}
	}
	if (!settings.file.empty() && access(settings.file.c_str(), R_OK) != 0) {
		fprintf(stderr, "bench_desktop: %s: %s\n", settings.file.c_str(),
			strerror(errno));
		return false;
	}
	return true;
}


// The floor first and the pair last: the ratios are read by these places.
// A row that cannot run here is skipped, said on stderr.
std::vector<Row>
RowsFor(const Bench& bench)
{
	const Settings& settings = bench.settings;
	std::vector<Row> rows = {
		{kFloor, "the floor (bench_floor)"},
		{kMuted, "orphix --mute, both add-ons", settings.program},
		{kAlone, "orphix --mute --add-on none", settings.program},
		{kSound, "orphix, sound to a null sink", settings.program},
	};
	if (!settings.compare.empty()) {
		rows.push_back({kMuted, "compared: --mute", settings.compare});
		rows.push_back(
			{kAlone, "compared: --mute --add-on none", settings.compare});
		rows.push_back(
			{kSound, "compared: sound to a null sink", settings.compare});
	}
	rows.push_back({kPair, "visualizer + paplay"});
	for (Row& row : rows) {
		if (row.kind >= kSound && bench.socket.empty()) {
			fprintf(stderr,
				"bench_desktop: %s: skipped, no sound server "
				"(/usr/bin/pulseaudio) started\n",
				row.what.c_str());
			row.skipped = true;
		} else if (row.kind == kPair && settings.visualizer.empty()) {
			fprintf(stderr,
				"bench_desktop: %s: skipped, no visualizer given "
				"(--visualizer PROGRAM)\n",
				row.what.c_str());
			row.skipped = true;
		} else if (row.kind == kPair && access("/usr/bin/paplay", X_OK) != 0) {
			fprintf(stderr, "bench_desktop: %s: skipped, no /usr/bin/paplay\n",
				row.what.c_str());
			row.skipped = true;
		}
	}
	return rows;
}


// The table; false when a row that ran gave no figures.
bool
PrintFigures(const Settings& settings, const std::vector<Row>& rows)
{
	printf("%g s measured per run, from %g s in; %d rounds; pinned to CPUs "
		   "%s\n",
		settings.seconds, kLeadIn, settings.rounds, Pinning().c_str());
	printf("ms of CPU per second of audio, min / median / max; wake-ups a "
		   "second of every thread\n\n");
	printf("%-30s %-20s %-20s %-20s %-9s %s\n", "what runs", "the program",
		"X server", "sound server", "wake-ups", "x floor (program, X)");
	bool complete = true;
	for (const Row& row : rows) {
		if (row.skipped)
			continue;
		if (row.costs.empty()) {
			printf("%-30s no figures (see above)\n", row.what.c_str());
			complete = false;
			continue;
		}
		std::vector<double> wakeUps;
		for (const RunCost& cost : row.costs)
			wakeUps.push_back(cost.wakeUps);
		printf("%-30s %-20s %-20s %-20s %-9.0f %s, %s\n", row.what.c_str(),
			Spread(row.costs, &RunCost::program).c_str(),
			Spread(row.costs, &RunCost::xServer).c_str(),
			row.kind >= kSound ? Spread(row.costs, &RunCost::sound).c_str()
							   : "-",
			Median(wakeUps), Ratio(row.programRatios).c_str(),
			Ratio(row.xRatios).c_str());
	}
	const Row& sound = rows[kSound];
	const Row& pair = rows.back();
	if (!sound.costs.empty() && !pair.costs.empty()) {
		auto total = [](const Row& row) {
			std::vector<double> sums;
			for (const RunCost& cost : row.costs)
				sums.push_back(cost.program + cost.sound);
			return Median(sums);
		};
		printf("\norphix + sound server / visualizer + paplay + sound server: "
			   "%.2f (medians)\n",
			total(sound) / total(pair));
	}
	return complete;
}

}	// namespace


int
main(int argc, char** argv)
{
	Bench bench;
	bool help = false;
	if (int status = ParseCommandLine(argc, argv, &bench.settings, &help))
		return status;
	if (help) {
		fputs(kSynopsis, stdout);
		fputs(kOptions, stdout);
		return 0;
	}
	const Settings& settings = bench.settings;
	if (!Usable(settings))
		return 1;

	char pattern[] = "/tmp/orphix-desktop-bench-XXXXXX";
	if (mkdtemp(pattern) == NULL) {
		perror("bench_desktop: mkdtemp");
		return 1;
	}
	bench.folder = pattern;
	struct Cleanup {
		Bench& bench;
		~Cleanup()
		{
			if (bench.sound > 0)
				Stop(bench.sound);
			if (bench.xServer > 0)
				Stop(bench.xServer);
			std::error_code ignored;
			std::filesystem::remove_all(bench.folder, ignored);
		}
	} cleanup{bench};
	if (!bench.Prepare())
		return 1;

	std::vector<Row> rows = RowsFor(bench);
	bench.Measure(rows);
	bool failed = !PrintFigures(settings, rows);
	if (settings.paused) {
		printf("\n%s",
			PausedCostRows(settings.program, bench.env, bench.xServer,
				bench.sound, bench.socket, bench.folder, bench.song)
				.c_str());
	}
	return failed ? 1 : 0;
}
