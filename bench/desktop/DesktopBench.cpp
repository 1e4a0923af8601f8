// Plays a minute of music with both add-ons on a private X server (Xvfb),
// --mute, and reports for the steady part of the run: CPU time per second
// of audio of the player and of the X server, how often the player's main
// thread wakes, and how many frames it puts on the screen per second.
// Then, for scale, the same for the least a program can do to show as
// much: a bare X client that puts up the two boxes, and nothing else, as
// often as the player has buffers.
//
// Last, what it costs paused next to playing, muted and with sound.
//
// bench_desktop [PROGRAM]   (default: the orphix built beside it; no options)

#include "PausedCost.h"
#include "ProcessCost.h"

#include <sources/DemoTune.h>

#include <SupportDefs.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros would clash with the kits' names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

const double kAudioSeconds = 60;
// Measured between these times of the run: start-up and the end left out.
const double kFrom = 8;
const double kTo = 56;

double
Now()
{
	return std::chrono::duration<double>(
		std::chrono::steady_clock::now().time_since_epoch())
		.count();
}


// Context switches of the main thread: each one a sleep or a preemption.
long
Switches(pid_t pid)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/task/"
		+ std::to_string(pid) + "/status");
	std::string line;
	long total = 0;
	while (std::getline(in, line)) {
		if (line.rfind("voluntary_ctxt_switches:", 0) == 0
			|| line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
			total += atol(line.substr(line.find(':') + 1).c_str());
	}
	return total;
}


// Two windows the size of the main window and the tip, a box's worth of
// new pixels in each per buffer of 1024 frames at 44.1 kHz, paced by the
// clock like the muted player: no decoding, no spectrum, no toolkit.
int
BareClient(double seconds)
{
	::Display* display = XOpenDisplay(NULL);
	if (display == NULL)
		return 1;
	const int screen = DefaultScreen(display);
	const int kWidth = 34;
	const int kHeight = 16;
	::Window windows[2] = {
		XCreateSimpleWindow(display, RootWindow(display, screen), 20, 20, 360,
			80, 0, 0, 0),
		XCreateSimpleWindow(display, RootWindow(display, screen), 420, 20,
			kWidth, kHeight, 0, 0, 0),
	};
	for (::Window window : windows)
		XMapWindow(display, window);
	GC gc = XCreateGC(display, windows[0], 0, NULL);
	std::vector<uint32> pixels((size_t)kWidth * kHeight);
	XImage* image = XCreateImage(display, DefaultVisual(display, screen),
		DefaultDepth(display, screen), ZPixmap, 0, (char*)pixels.data(), kWidth,
		kHeight, 32, 0);
	XSync(display, False);
	const long kBufferNanoseconds = 1024L * 1000000000L / 44100;
	struct timespec next;
	clock_gettime(CLOCK_MONOTONIC, &next);
	const long buffers = (long)(seconds * 44100 / 1024);
	for (long i = 0; i < buffers; i++) {
		next.tv_nsec += kBufferNanoseconds;
		if (next.tv_nsec >= 1000000000L) {
			next.tv_nsec -= 1000000000L;
			next.tv_sec++;
		}
		clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
		std::fill(pixels.begin(), pixels.end(),
			0xff000000u | (uint32)i * 40503u);
		for (::Window window : windows)
			XPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth, kHeight);
		XFlush(display);
	}
	image->data = NULL;
	XDestroyImage(image);
	XFreeGC(display, gc);
	XCloseDisplay(display);
	return 0;
}


struct Steady {
	double program = -1;
	double server = -1;
	long switches = -1;
	int status = 0;
	struct rusage usage = {};
	double runTime = 0;
};

// CPU of the program and of the server, and the program's main thread's
// switches, from kFrom to kTo of the program's run; then waits for its end.
Steady
Measure(pid_t program, pid_t server)
{
	const double start = Now();
	double programFrom = -1, serverFrom = -1;
	long switchesFrom = -1;
	Steady steady;
	for (;;) {
		pid_t done = wait4(program, &steady.status, WNOHANG, &steady.usage);
		if (done == program)
			break;
		double elapsed = Now() - start;
		if (programFrom < 0 && elapsed >= kFrom) {
			programFrom = ProcessCpu(program);
			serverFrom = ProcessCpu(server);
			switchesFrom = Switches(program);
		}
		if (steady.program < 0 && elapsed >= kTo) {
			steady.program = ProcessCpu(program) - programFrom;
			steady.server = ProcessCpu(server) - serverFrom;
			steady.switches = Switches(program) - switchesFrom;
		}
		if (elapsed > kAudioSeconds + 30) {
			kill(program, SIGKILL);
			fprintf(stderr, "bench_desktop: the player did not end\n");
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	steady.runTime = Now() - start;
	return steady;
}

}	// namespace


int
main(int argc, char** argv)
{
	// There are no options: a flag is a mistake, not a program to time.
	const char* usage = "usage: bench_desktop [PROGRAM]\n";
	if (argc > 1
		&& (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
		fputs(usage, stdout);
		return 0;
	}
	if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
		if (argc > 2)
			fprintf(stderr, "bench_desktop: one program at most\n");
		else
			fprintf(stderr, "bench_desktop: unknown option %s\n", argv[1]);
		fputs(usage, stderr);
		return 2;
	}
	const std::string program = argc > 1 ? argv[1] : ORPHIX_PROGRAM;
	if (access(program.c_str(), X_OK) != 0) {
		fprintf(stderr, "bench_desktop: %s: %s\n", program.c_str(),
			strerror(errno));
		return 1;
	}
	char pattern[] = "/tmp/orphix-desktop-bench-XXXXXX";
	if (mkdtemp(pattern) == NULL) {
		perror("bench_desktop: mkdtemp");
		return 1;
	}
	const std::string folder = pattern;
	const std::string log = folder + "/log";

	// A minute of the demo, three times over, as an Ogg Vorbis file.
	DemoTune demo;
	std::vector<int16> samples((size_t)demo.CountFrames() * 2);
	demo.Read(samples.data(), demo.CountFrames());
	const std::string raw = folder + "/demo.raw";
	const std::string song = folder + "/minute.ogg";
	FILE* file = fopen(raw.c_str(), "wb");
	if (file == NULL) {
		perror(raw.c_str());
		return 1;
	}
	fwrite(samples.data(), sizeof(int16), samples.size(), file);
	fclose(file);
	std::string command =
		"ffmpeg -loglevel error -y -stream_loop 2 -f s16le -ar "
		+ std::to_string(demo.SampleRate()) + " -ac 2 -i '" + raw
		+ "' -c:a libvorbis -q:a 4 '" + song + "'";
	if (system(command.c_str()) != 0) {
		fprintf(stderr, "bench_desktop: cannot make %s with ffmpeg\n",
			song.c_str());
		return 1;
	}

	// A server of our own, never the desktop's.
	int pipeFds[2];
	if (pipe(pipeFds) != 0) {
		perror("bench_desktop: pipe");
		return 1;
	}
	pid_t server = fork();
	if (server == 0) {
		close(pipeFds[0]);
		int quiet = open("/dev/null", O_WRONLY);
		dup2(quiet, 2);
		std::string fd = std::to_string(pipeFds[1]);
		execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
			"1024x768x24", "-nolisten", "tcp", (char*)NULL);
		_exit(127);
	}
	close(pipeFds[1]);
	char number[32] = {};
	ssize_t length = read(pipeFds[0], number, sizeof(number) - 1);
	close(pipeFds[0]);
	if (length <= 0) {
		fprintf(stderr, "bench_desktop: Xvfb did not start (/usr/bin/Xvfb)\n");
		return 1;
	}
	const std::string display = ":"
		+ std::string(number, strcspn(number, "\n"));

	std::vector<std::string> env = {
		"PATH=/usr/bin:/bin",
		"HOME=" + folder,
		"DISPLAY=" + display,
		"XDG_RUNTIME_DIR=" + folder,
		"XDG_CONFIG_HOME=" + folder,
		"DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder + "/no-bus",
		"ORPHIX_LATENCY_LOG=" + folder + "/latency",
	};
	// On the desktop the player stays open when the song ends: the run
	// ends on its own before.
	pid_t playerPid = StartLogged({program, "--mute", "--settings",
									  folder + "/settings", "--seconds",
									  std::to_string((int)kTo + 2), song},
		env, log);
	Steady player = Measure(playerPid, server);
	// Reported after the table below.
	std::string pausedRows = PausedCostRows(program, env, server, folder, song);

	// The bare client on the same server.
	Steady bare;
	pid_t barePid = fork();
	if (barePid == 0) {
		setenv("DISPLAY", display.c_str(), 1);
		_exit(BareClient(kTo + 2));
	}
	if (barePid > 0)
		bare = Measure(barePid, server);
	kill(server, SIGTERM);
	waitpid(server, NULL, 0);

	long frames = -1;
	{
		std::ifstream in(folder + "/latency");
		std::string word;
		while (in >> word) {
			if (word == "frames" && in >> frames)
				break;
		}
	}
	std::ifstream logIn(log);
	std::string logText((std::istreambuf_iterator<char>(logIn)),
		std::istreambuf_iterator<char>());
	system(("rm -rf '" + folder + "'").c_str());

	if (!WIFEXITED(player.status) || WEXITSTATUS(player.status) != 0
		|| player.program < 0) {
		fprintf(stderr,
			"bench_desktop: the run failed (status %d, %.1f s):\n%s",
			player.status, player.runTime, logText.c_str());
		return 1;
	}
	const double span = kTo - kFrom;
	printf("%-44s %10s  %s\n", "steady play, seconds 8 to 56", "measured",
		"goal");
	printf("%-44s %10.2f  %s\n", "orphix CPU ms per audio second",
		player.program * 1000 / span, "<= 7");
	printf("%-44s %10.2f  %s\n", "X server CPU ms per audio second",
		player.server * 1000 / span, "<= 3");
	printf("%-44s %10.1f  %s\n", "main thread wake-ups per second",
		player.switches / span, "(reported)");
	printf("%-44s %10.1f  %s\n", "presents per second (whole run)",
		frames / player.runTime, "(reported)");
	printf("%-44s %10.2f  %s\n", "orphix CPU s for the whole run",
		player.usage.ru_utime.tv_sec + player.usage.ru_utime.tv_usec / 1e6
			+ player.usage.ru_stime.tv_sec
			+ player.usage.ru_stime.tv_usec / 1e6,
		"(reported)");
	if (WIFEXITED(bare.status) && WEXITSTATUS(bare.status) == 0
		&& bare.program >= 0) {
		printf("%-44s %10.2f  %s\n", "bare X client, same frames: CPU ms/s",
			bare.program * 1000 / span, "(for scale)");
		printf("%-44s %10.2f  %s\n", "X server for the bare client: CPU ms/s",
			bare.server * 1000 / span, "(for scale)");
	} else
		fprintf(stderr, "bench_desktop: the bare X client failed\n");
	printf("\n%s", pausedRows.c_str());
	return 0;
}
