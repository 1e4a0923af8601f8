/*
 * Runs kwin_wayland on its virtual backend and learns from it which X display it opened. Start
 * copies the program into a scratch folder, launches it with a small shell command to run, and
 * polls for the file in which that command leaves $DISPLAY. Environment passes on that display
 * with the Wayland socket and the bus address, so it is of use only after Start has succeeded.
 */
#include "HeadlessKWin.h"

#include "PlayerOnDesktop.h"
#include "ReadFile.h"
#include "Spawn.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

HeadlessKWin::HeadlessKWin()
	:
	fKWin(-1)
{
}


HeadlessKWin::~HeadlessKWin()
{
	EndProcess(fKWin);
}


bool
HeadlessKWin::Installed()
{
	return InstalledWithXwayland("/usr/bin/kwin_wayland");
}


bool
HeadlessKWin::Start(int width, int height, const std::string& busAddress,
	std::string* error)
{
	if (!MakeFolder("kwin", "KWin", error))
		return false;
	fBus = busAddress;
	std::string runtime = fFolder + "/runtime";
	mkdir(runtime.c_str(), 0700);
	// The packaged program carries a file capability, which a container
	// may refuse to grant: a plain copy (of the same name) runs anywhere.
	std::string program = fFolder + "/kwin_wayland";
	if (WaitFor(Spawn({"cp", "/usr/bin/kwin_wayland", program}, {})) != 0) {
		*error = "cannot copy kwin_wayland";
		return false;
	}
	std::string socket = "wayland-orphix";
	std::string out = fFolder + "/display";
	std::map<std::string, std::string> changes = {{"XDG_RUNTIME_DIR", runtime},
		{"KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1"},
		{"DBUS_SESSION_BUS_ADDRESS", busAddress}, {"WAYLAND_DISPLAY", ""},
		{"DISPLAY", ""}, {"HOME", fFolder},
		{"XDG_CONFIG_HOME", fFolder + "/config"},
		{"XDG_DATA_HOME", fFolder + "/data"},
		{"XDG_CACHE_HOME", fFolder + "/cache"}, {"QT_QPA_PLATFORM", ""}};
	std::string log = fFolder + "/kwin.log";
	// The last argument is a command KWin runs in its session. It writes to a second name and
	// renames it, so the poll below never reads a half-written display.
	fKWin = Spawn({program, "--virtual", "--xwayland", "--width",
					  std::to_string(width), "--height", std::to_string(height),
					  "--socket", socket, "--no-lockscreen",
					  "--no-global-shortcuts", "--no-kactivities",
					  "sh -c 'echo \"$DISPLAY\" > " + out + ".new && mv " + out
						  + ".new " + out + "'"},
		changes, log, log);
	if (fKWin <= 0) {
		*error = "cannot start kwin_wayland";
		return false;
	}
	fWayland = runtime + "/" + socket;
	bool up = wait_for(
		[&] {
			// echo ends the line with a newline that must not get into DISPLAY: ":1\n" becomes
			// ":1". A lone newline becomes empty, and the wait goes on.
			fDisplay = ReadFile(out);
			if (!fDisplay.empty() && fDisplay.back() == '\n')
				fDisplay.pop_back();
			return !fDisplay.empty();
		},
		20000);
	if (!up) {
		*error = "KWin did not start; its log:\n" + ReadFile(log);
		return false;
	}
	return true;
}


std::map<std::string, std::string>
HeadlessKWin::Environment() const
{
	return {{"DISPLAY", fDisplay}, {"WAYLAND_DISPLAY", fWayland},
		{"XDG_CURRENT_DESKTOP", "KDE"}, {"DBUS_SESSION_BUS_ADDRESS", fBus}};
}
