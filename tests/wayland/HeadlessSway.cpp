/*
 * Runs sway on its headless backend and finds out how to reach it. Start writes a configuration
 * whose exec line saves $DISPLAY to a file, launches sway, and polls for that file and for the two
 * sockets sway makes in its runtime folder. Environment gives these to other programs, while
 * MovePointer goes through swaymsg on the IPC socket, so both need a successful Start.
 */
#include "HeadlessSway.h"

#include "PlayerOnDesktop.h"
#include "ReadFile.h"
#include "Spawn.h"

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Who sway runs as when the tests run as root.
static const uid_t kNobody = 65534;

HeadlessSway::HeadlessSway()
	:
	fSway(-1)
{
}


HeadlessSway::~HeadlessSway()
{
	EndProcess(fSway);
}


bool
HeadlessSway::Installed()
{
	return InstalledWithXwayland("/usr/bin/sway");
}


bool
HeadlessSway::Start(int width, int height, std::string* error)
{
	if (!MakeFolder("sway", "sway", error))
		return false;
	// Decides three things below: who owns the runtime folder, whether the xhost command is added,
	// and whether setpriv comes before sway.
	bool root = geteuid() == 0;
	// Nobody must reach its configuration and write where it says.
	chmod(fFolder.c_str(), 0755);
	fRuntime = fFolder + "/runtime";
	mkdir(fRuntime.c_str(), 0700);
	std::string out = fFolder + "/out";
	mkdir(out.c_str(), 0777);
	// The umask cuts the mode given to mkdir, for example 0777 to 0755 with a umask of 022, and
	// then nobody could not write the display file. chmod is not cut.
	chmod(out.c_str(), 0777);
	if (root) {
		// The folder is open to its owner only, so sway must own it to make its sockets there.
		if (chown(fRuntime.c_str(), kNobody, kNobody) != 0) {
			*error = "cannot hand sway its runtime folder";
			return false;
		}
	}
	std::string config = fFolder + "/config";
	{
		std::ofstream file(config);
		file << "output HEADLESS-1 resolution " << width << "x" << height
			 << " position 0 0\n"
			 << "xwayland enable\n"
			 // XWayland lets in only its own user: the test reads it as root.
			 << "exec sh -c '"
			 << (root ? "xhost +si:localuser:root >/dev/null; " : "")
			 << "echo \"$DISPLAY\" > " << out << "/display.new && mv " << out
			 << "/display.new " << out << "/display'\n";
	}
	chmod(config.c_str(), 0644);

	std::vector<std::string> args;
	// setpriv replaces itself with sway, so the process id stays the same and ending fSway ends
	// sway itself.
	if (root) {
		args = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
			"--"};
	}
	args.insert(args.end(), {"sway", "-c", config});
	std::map<std::string, std::string> changes = {{"XDG_RUNTIME_DIR", fRuntime},
		{"WLR_BACKENDS", "headless"}, {"WLR_LIBINPUT_NO_DEVICES", "1"},
		{"WLR_RENDERER", "pixman"}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""},
		{"DBUS_SESSION_BUS_ADDRESS", ""}, {"SWAYSOCK", ""}, {"HOME", fFolder},
		{"XDG_CONFIG_HOME", fFolder}};
	std::string log = fFolder + "/sway.log";
	fSway = Spawn(args, changes, log, log);
	if (fSway <= 0) {
		*error = "cannot start sway";
		return false;
	}
	bool up = wait_for(
		[&] {
			fDisplay = ReadFile(out + "/display");
			if (!fDisplay.empty() && fDisplay.back() == '\n')
				fDisplay.pop_back();
			fWayland.clear();
			fSocket.clear();
			if (DIR* runtime = opendir(fRuntime.c_str())) {
				while (dirent* entry = readdir(runtime)) {
					std::string name = entry->d_name;
					// Takes "wayland-1" but not "wayland-1.lock", the lock file beside the socket.
					if (name.compare(0, 8, "wayland-") == 0
						&& name.find('.') == std::string::npos)
						fWayland = fRuntime + "/" + name;
					if (name.compare(0, 9, "sway-ipc.") == 0)
						fSocket = fRuntime + "/" + name;
				}
				closedir(runtime);
			}
			// The three appear at different moments, so one pass must see them all.
			return !fDisplay.empty() && !fWayland.empty() && !fSocket.empty();
		},
		15000);
	if (!up) {
		*error = "sway did not start; its log:\n" + ReadFile(log);
		return false;
	}
	return true;
}


std::map<std::string, std::string>
HeadlessSway::Environment() const
{
	return {{"DISPLAY", fDisplay}, {"WAYLAND_DISPLAY", fWayland},
		{"XDG_CURRENT_DESKTOP", "sway"}, {"SWAYSOCK", fSocket}};
}


bool
HeadlessSway::_Command(const std::string& command)
{
	std::string out = fFolder + "/swaymsg.out";
	// The reply goes to a file that is read only after swaymsg has ended. Success needs both a
	// zero exit status and a reply that says so.
	int status = WaitFor(Spawn({"swaymsg", "-s", fSocket, command}, {}, out));
	return status == 0
		&& ReadFile(out).find("\"success\": true") != std::string::npos;
}


bool
HeadlessSway::MovePointer(int x, int y)
{
	return _Command(
		"seat seat0 cursor set " + std::to_string(x) + " " + std::to_string(y));
}
