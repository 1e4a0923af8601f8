/*
 * Starts the player on a given desktop and watches its floating box through X. Start builds the
 * environment, launches the program and returns once the box can be found; WaitBoxAt then compares
 * the box with a pointer position. The settings and the log lie in a scratch folder that lasts as
 * long as the object, so the log can still be read after Stop.
 */
#include "PlayerOnDesktop.h"
#include "ReadFile.h"

#include "PlayerEnvironment.h"
#include "Spawn.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

static const char* const kBoxTitle = "Flitscope :-)";


PlayerOnDesktop::PlayerOnDesktop()
	:
	fPlayer(-1)
{
	// mkdtemp writes the final name over the X's, so this must be a writable array. If it fails,
	// fFolder stays empty and the destructor removes nothing.
	char folder[] = "/tmp/orphix-wayland-XXXXXX";
	if (mkdtemp(folder) != NULL)
		fFolder = folder;
}


PlayerOnDesktop::~PlayerOnDesktop()
{
	// The player must be gone before its folder is removed, as it may still write there.
	Stop();
	if (!fFolder.empty())
		system(("rm -rf '" + fFolder + "'").c_str());
}


bool
PlayerOnDesktop::Start(const std::map<std::string, std::string>& environment,
	const std::vector<std::string>& options, std::string* error)
{
	std::map<std::string, std::string> changes = player_environment(
		LSAN_SUPPRESSIONS);
	// Emptied first, then filled from the caller's map, so only what the desktop gives is set.
	// This also makes sure that the XAUTHORITY lookup below finds an entry.
	for (const char* name :
		{"XDG_CURRENT_DESKTOP", "HYPRLAND_INSTANCE_SIGNATURE",
			"DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY"})
		changes[name] = "";
	for (const auto& entry : environment)
		changes[entry.first] = entry.second;

	std::vector<std::string> args = {ORPHIX_PROGRAM, "--mute", "--settings",
		fFolder + "/settings", "--seconds", "120", "--add-on",
		FLITSCOPE_ADD_ON};
	args.insert(args.end(), options.begin(), options.end());
	std::string log = fFolder + "/orphix.log";
	fPlayer = Spawn(args, changes, log, log);
	if (fPlayer <= 0) {
		*error = std::string(ORPHIX_PROGRAM) + ": cannot start";
		return false;
	}
	auto authority = changes.find("XAUTHORITY");
	if (!fWindows.Open(changes["DISPLAY"], authority->second)) {
		*error = "cannot open the desktop's X server " + changes["DISPLAY"];
		return false;
	}
	int32 x, y;
	if (!wait_for([&] { return Box(&x, &y); }, 20000)) {
		*error = "the box did not show; log:\n" + Log();
		return false;
	}
	return true;
}


int
PlayerOnDesktop::Stop()
{
	if (fPlayer <= 0)
		return -1;
	kill(fPlayer, SIGTERM);
	int status = 0;
	// The successful waitpid also reaps the child, so status is filled once and the process id
	// must not be used again.
	bool done = wait_for(
		[&] { return waitpid(fPlayer, &status, WNOHANG) == fPlayer; }, 15000);
	if (!done) {
		kill(fPlayer, SIGKILL);
		waitpid(fPlayer, &status, 0);
	}
	fPlayer = -1;
	if (!done)
		return -1;
	// A signal is told as a shell does: ending by SIGTERM (15) gives 143. -1 is left for no
	// player, or one that had to be killed after 15 seconds.
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}


std::string
PlayerOnDesktop::Log() const
{
	return ReadFile(fFolder + "/orphix.log");
}


bool
PlayerOnDesktop::Box(int32* x, int32* y)
{
	return fWindows.Find(kBoxTitle, x, y);
}


bool
PlayerOnDesktop::WaitBoxAt(int32 pointerX, int32 pointerY, std::string* seen,
	int milliseconds)
{
	int32 x = -1;
	int32 y = -1;
	bool there = wait_for(
		[&] {
			// Box runs first and fills x and y for the comparison. A pointer at 700,500 wants the
			// box at exactly 714,523.
			return Box(&x, &y) && x == pointerX + kOffsetX
				&& y == pointerY + kOffsetY;
		},
		milliseconds);
	*seen = "pointer " + std::to_string(pointerX) + ","
		+ std::to_string(pointerY) + ": box at " + std::to_string(x) + ","
		+ std::to_string(y);
	return there;
}
