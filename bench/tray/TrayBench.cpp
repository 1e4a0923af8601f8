// What the tray icon's picture costs a real panel: xfce4-panel on a
// private X server and session bus, an icon of ours changing its picture
// at one rate after another, and the panel's CPU time per second at each;
// then the player itself, with --tray, playing a file: the panel's CPU
// time and the player's per second, and the player's without a panel.
//
// bench_tray [SECONDS]   (per measurement, default 20)

#include "PanelConfig.h"
#include "Polling.h"
#include "PrivateBus.h"
#include "ProcessCost.h"
#include "session/SessionBus.h"
#include "session/StatusNotifierItem.h"
#include "Spawn.h"
#include "XScreen.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A process's parent and name, from /proc.
bool
ParentAndName(pid_t pid, pid_t* parent, std::string* name)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
	std::string text((std::istreambuf_iterator<char>(in)),
		std::istreambuf_iterator<char>());
	size_t open = text.find('(');
	size_t close = text.rfind(')');
	if (open == std::string::npos || close == std::string::npos)
		return false;
	*name = text.substr(open + 1, close - open - 1);
	std::istringstream fields(text.substr(close + 2));
	std::string state;
	fields >> state >> *parent;
	return true;
}


// The process and all it started (a panel runs its plug-ins apart).
std::vector<pid_t>
Family(pid_t root)
{
	std::vector<pid_t> family = {root};
	std::map<pid_t, pid_t> parents;
	if (DIR* proc = opendir("/proc")) {
		while (dirent* entry = readdir(proc)) {
			pid_t pid = atoi(entry->d_name);
			pid_t parent;
			std::string name;
			if (pid > 0 && ParentAndName(pid, &parent, &name))
				parents[pid] = parent;
		}
		closedir(proc);
	}
	for (size_t i = 0; i < family.size(); i++) {
		for (const auto& entry : parents) {
			if (entry.second == family[i])
				family.push_back(entry.first);
		}
	}
	return family;
}


// Our child of that name (the X server the screen started).
pid_t
ChildNamed(const char* wanted)
{
	for (pid_t pid : Family(getpid())) {
		pid_t parent;
		std::string name;
		if (ParentAndName(pid, &parent, &name) && parent == getpid()
			&& name == wanted)
			return pid;
	}
	return -1;
}


double
GroupCpu(const std::vector<pid_t>& group)
{
	double total = 0;
	for (pid_t pid : group)
		total += std::max(0.0, ProcessCpu(pid));
	return total;
}


// CPU milliseconds per second of each group over the next seconds.
std::vector<double>
CpuPerSecond(const std::vector<std::vector<pid_t>>& groups, double seconds)
{
	std::vector<double> before;
	for (const std::vector<pid_t>& group : groups)
		before.push_back(GroupCpu(group));
	auto start = std::chrono::steady_clock::now();
	std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
	double elapsed = std::chrono::duration<double>(
		std::chrono::steady_clock::now() - start)
						 .count();
	std::vector<double> result;
	for (size_t i = 0; i < groups.size(); i++)
		result.push_back((GroupCpu(groups[i]) - before[i]) * 1000 / elapsed);
	return result;
}


void
Stop(pid_t pid)
{
	if (pid <= 0)
		return;
	kill(pid, SIGTERM);
	waitpid(pid, NULL, 0);
}


// A box with random bars, as a new buffer's picture would be.
std::vector<uint32>
RandomBox(std::mt19937& random)
{
	std::vector<uint32> pixels(34 * 16, 0xff202020u);
	for (int32 bar = 0; bar < 32; bar++) {
		int32 height = random() % 15;
		for (int32 y = 15 - height; y < 15; y++)
			pixels[(size_t)y * 34 + 1 + bar] = 0xff00c000u | (y * 16) << 16;
	}
	return pixels;
}


bool
MakeNoise(const std::string& song, double seconds)
{
	std::string command = "ffmpeg -loglevel error -y -f lavfi -i "
						  "anoisesrc=color=pink:amplitude=0.3:duration="
		+ std::to_string((int)(seconds * 2 + 20)) + " -c:a libvorbis '" + song
		+ "'";
	if (system(command.c_str()) != 0) {
		fprintf(stderr, "bench_tray: cannot make %s with ffmpeg\n",
			song.c_str());
		return false;
	}
	return true;
}


// What is measured: the panel, the X server and the bus daemon, and the
// icon changes the panel was told of.
struct Watched {
	pid_t panel = -1;
	std::vector<pid_t> server;
	std::vector<pid_t> daemon;
	std::atomic<int> newIcons{0};
};


// An icon of ours alone, its picture still and then changing at one rate
// after another; false, said on stderr, when it cannot be shown.
bool
MeasureIcons(SessionBus& connection, Watched& watched, double seconds)
{
	printf("xfce4-panel, CPU per second (ms), %.0f s each\n", seconds);
	printf("%-34s %10s %12s %8s %8s\n", "icon", "changes/s", "panel ms/s",
		"X ms/s", "bus ms/s");
	std::vector<double> idle = CpuPerSecond({Family(watched.panel),
												watched.server, watched.daemon},
		seconds);
	printf("%-34s %10s %12.2f %8.2f %8.2f\n", "none", "-", idle[0], idle[1],
		idle[2]);

	// One picture per buffer of 1024 frames at 44.1 kHz, as the player
	// has them; the item passes on as many as its interval lets through.
	const double kRates[] = {0, 5, 10, 20, 43};
	for (double rate : kRates) {
		bigtime_t interval = rate > 0 ? (bigtime_t)(1000000 / rate) : 1000000;
		std::unique_ptr<StatusNotifierItem> item(
			new StatusNotifierItem(connection, interval));
		std::string error;
		if (!item->Start("/MenuBar", &error)) {
			fprintf(stderr, "bench_tray: %s\n", error.c_str());
			return false;
		}
		std::atomic<bool> feeding{true};
		std::thread feeder([&] {
			std::mt19937 random(1);
			std::vector<uint32> still = RandomBox(random);
			while (feeding) {
				item->SetPicture(rate > 0 ? RandomBox(random) : still, 34, 16);
				std::this_thread::sleep_for(std::chrono::microseconds(23220));
			}
		});
		std::this_thread::sleep_for(std::chrono::seconds(2));
		int first = watched.newIcons;
		std::vector<double> cost = CpuPerSecond({Family(watched.panel),
													watched.server,
													watched.daemon},
			seconds);
		double changes = (watched.newIcons - first) / seconds;
		feeding = false;
		feeder.join();
		item->Withdraw();
		item.reset();
		char label[64];
		snprintf(label, sizeof(label),
			rate > 0 ? "changing, at most %.0f/s" : "still picture", rate);
		printf("%-34s %10.1f %12.2f %8.2f %8.2f\n", label, changes, cost[0],
			cost[1], cost[2]);
		std::this_thread::sleep_for(std::chrono::seconds(1));
	}
	return true;
}


// The player run with args: icon changes a second, and the CPU of the
// panel, the player, the X server and the bus.
std::pair<double, std::vector<double>>
MeasurePlayer(const std::vector<std::string>& args,
	const std::map<std::string, std::string>& desktop, const std::string& log,
	Watched& watched, double seconds)
{
	pid_t player = Spawn(args, desktop, log, log);
	std::this_thread::sleep_for(std::chrono::seconds(4));
	int first = watched.newIcons;
	std::vector<double> cost = CpuPerSecond({Family(watched.panel), {player},
												watched.server, watched.daemon},
		seconds);
	double changes = (watched.newIcons - first) / seconds;
	Stop(player);
	std::this_thread::sleep_for(std::chrono::seconds(1));
	return std::make_pair(changes, cost);
}


// The player itself: its box in the panel, its window hidden; then, the
// panel and its watcher gone, on its own with its window shown.
void
MeasurePlayers(SessionBus& connection, Watched& watched,
	const std::map<std::string, std::string>& desktop,
	const std::string& folder, const std::string& song, double seconds)
{
	const std::string log = folder + "/log";
	std::vector<std::string> alone = {ORPHIX_PROGRAM, "--mute", "--settings",
		folder + "/settings", "--add-on", TRAYWAVE_ADD_ON, song};
	std::vector<std::string> withTray = alone;
	withTray.insert(withTray.begin() + 1, "--tray");
	auto tray = MeasurePlayer(withTray, desktop, log, watched, seconds);
	printf("\norphix --mute --tray playing pink noise, CPU per second (ms)\n");
	printf("%-34s %10s %12s %8s %8s %12s\n", "", "changes/s", "panel ms/s",
		"X ms/s", "bus ms/s", "orphix ms/s");
	printf("%-34s %10.1f %12.2f %8.2f %8.2f %12.2f\n", "with the panel",
		tray.first, tray.second[0], tray.second[2], tray.second[3],
		tray.second[1]);
	// Without a panel's tray: the panel and its watcher gone.
	Stop(watched.panel);
	watched.panel = -1;
	wait_for([&] { return !StatusNotifierItem::WatcherPresent(connection); },
		5000);
	auto shown = MeasurePlayer(alone, desktop, log, watched, seconds);
	printf("%-34s %10.1f %12s %8.2f %8.2f %12.2f\n", "no panel (window shown)",
		shown.first, "-", shown.second[2], shown.second[3], shown.second[1]);
}

}	// namespace


int
main(int argc, char** argv)
{
	const double seconds = argc > 1 ? atof(argv[1]) : 20;
	if (access(kPanelProgram, X_OK) != 0 || access(kXfconfDaemon, X_OK) != 0) {
		fprintf(stderr, "bench_tray: xfce4-panel is not installed\n");
		return 1;
	}
	char pattern[] = "/tmp/orphix-tray-bench-XXXXXX";
	if (mkdtemp(pattern) == NULL) {
		perror("bench_tray: mkdtemp");
		return 1;
	}
	const std::string folder = pattern;
	const std::string log = folder + "/log";
	const std::string song = folder + "/noise.ogg";
	if (!MakeNoise(song, seconds))
		return 1;

	XScreen screen;
	std::string error;
	if (!screen.Start(1024, 768, &error)) {
		fprintf(stderr, "bench_tray: %s\n", error.c_str());
		return 1;
	}
	PrivateBus bus;
	if (!bus.IsRunning()) {
		fprintf(stderr, "bench_tray: dbus-daemon did not start\n");
		return 1;
	}
	std::string config = folder + "/config/xfce4/xfconf/xfce-perchannel-xml";
	system(("mkdir -p '" + config + "'").c_str());
	std::ofstream(config + "/xfce4-panel.xml") << kPanelConfig;
	std::map<std::string, std::string> desktop = {{"DISPLAY", screen.Name()},
		{"WAYLAND_DISPLAY", ""}, {"DBUS_SESSION_BUS_ADDRESS", bus.Address()},
		{"XDG_CONFIG_HOME", folder + "/config"},
		{"XDG_CACHE_HOME", folder + "/cache"},
		{"XDG_DATA_HOME", folder + "/data"}, {"NO_AT_BRIDGE", "1"},
		{"SESSION_MANAGER", ""}, {"SDL_AUDIODRIVER", ""}};
	pid_t settings = Spawn({kXfconfDaemon}, desktop, log, log);
	// Before the connection, whose signals count into it until it goes.
	Watched watched;
	std::unique_ptr<SessionBus> connection =
		SessionBus::ConnectTo(bus.Address(), error);
	if (!connection) {
		fprintf(stderr, "bench_tray: %s\n", error.c_str());
		return 1;
	}
	watched.panel = Spawn({kPanelProgram, "--disable-wm-check"}, desktop, log,
		log);
	if (!wait_for(
			[&] { return StatusNotifierItem::WatcherPresent(*connection); },
			15000)) {
		fprintf(stderr, "bench_tray: the panel has no tray; see %s\n",
			log.c_str());
		return 1;
	}
	std::this_thread::sleep_for(std::chrono::seconds(2));
	watched.server = {ChildNamed("Xvfb")};
	watched.daemon = {ChildNamed("dbus-daemon")};
	connection->Subscribe("", "org.kde.StatusNotifierItem", "NewIcon", "",
		[&](const std::string&, const std::string&, const std::string&,
			const std::string&, GVariant*) { watched.newIcons++; });

	if (!MeasureIcons(*connection, watched, seconds))
		return 1;

	MeasurePlayers(*connection, watched, desktop, folder, song, seconds);

	connection.reset();
	Stop(settings);
	screen.Stop();
	if (getenv("BENCH_TRAY_KEEP") == NULL)
		system(("rm -rf '" + folder + "'").c_str());
	return 0;
}
