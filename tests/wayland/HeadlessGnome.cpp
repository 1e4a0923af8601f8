/*
 * Runs gnome-shell headless for a test and drives it over D-Bus. Start builds a scratch folder,
 * starts a private system bus, connects to the caller's session bus and then launches the shell,
 * polling until its X display, its authority file and its extensions interface are all there. What
 * the polling finds is what Environment hands to programs run under the shell. The extension and
 * pointer calls share the one connection made in Start, so they need a successful Start first.
 */
#include "HeadlessGnome.h"

#include "PlayerOnDesktop.h"
#include "ReadFile.h"
#include "Spawn.h"

#include <gio/gio.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Start puts the path of the socket in place of @PATH@ before writing this out. The default policy
// allows every name and every message, so the policy refuses nothing that the shell does on this
// bus.
static const char kSystemBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=@PATH@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// -1 means no process and NULL no connection. The destructor can meet these values, as Start may
// give up before it has set them.
HeadlessGnome::HeadlessGnome()
	:
	fSystemBus(-1),
	fShell(-1),
	fConnection(NULL)
{
}


HeadlessGnome::~HeadlessGnome()
{
	// The order matters: the connection goes while the shell still runs, which ends a remote
	// desktop session tied to it, and the shell goes before the system bus it was started with.
	if (fConnection != NULL) {
		g_dbus_connection_close_sync(fConnection, NULL, NULL);
		g_object_unref(fConnection);
	}
	EndProcess(fShell);
	EndProcess(fSystemBus);
}


bool
HeadlessGnome::Installed()
{
	return InstalledWithXwayland("/usr/bin/gnome-shell");
}


bool
HeadlessGnome::Start(int width, int height, const std::string& busAddress,
	const std::string& extensions, std::string* error)
{
	if (!MakeFolder("gnome", "GNOME Shell", error))
		return false;
	fBus = busAddress;
	std::string runtime = fFolder + "/runtime";
	mkdir(runtime.c_str(), 0700);
	std::string data = fFolder + "/data";
	mkdir(data.c_str(), 0700);
	// One level at a time, since mkdir makes no missing parents.
	mkdir((data + "/gnome-shell").c_str(), 0700);
	// The target must not exist yet: cp -r then makes it a copy of the folder itself. Into an
	// existing folder it would copy one level deeper, where the shell does not look.
	if (WaitFor(
			Spawn({"cp", "-r", extensions, data + "/gnome-shell/extensions"},
				{}))
		!= 0) {
		*error = "cannot install the extensions from " + extensions;
		return false;
	}

	std::string systemBus = fFolder + "/system_bus";
	std::string config = kSystemBusConfig;
	config.replace(config.find("@PATH@"), 6, systemBus);
	// The unnamed stream is closed at the end of this statement, so the file is complete before
	// dbus-daemon reads it.
	std::ofstream(fFolder + "/system.conf") << config;
	fSystemBus = Spawn({"dbus-daemon", "--nofork", "--nopidfile",
						   "--config-file=" + fFolder + "/system.conf"},
		{});
	struct stat st;
	// The socket appears when the daemon begins to listen. Waiting for it, five seconds at most,
	// keeps the shell from starting before it has a system bus to connect to.
	if (fSystemBus <= 0
		|| !wait_for([&] { return stat(systemBus.c_str(), &st) == 0; }, 5000)) {
		*error = "the system bus for GNOME Shell did not start";
		return false;
	}

	// A message bus needs both flags: the first authenticates as a client, the second says hello
	// to the bus and gets the unique name that replies are sent to.
	fConnection = g_dbus_connection_new_for_address_sync(busAddress.c_str(),
		GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
			| G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
		NULL, NULL, NULL);
	if (fConnection == NULL) {
		*error = "cannot reach the session bus " + busAddress;
		return false;
	}
	// With this off, the test process lives on when the session bus closes the connection.
	g_dbus_connection_set_exit_on_close(fConnection, FALSE);

	std::string socket = "wayland-orphix";
	// The home and XDG folders all lie in the scratch folder. XDG_DATA_HOME must be the folder
	// that received the extensions, as the shell looks for them in gnome-shell/extensions below
	// it.
	std::map<std::string, std::string> changes = {{"XDG_RUNTIME_DIR", runtime},
		{"DBUS_SESSION_BUS_ADDRESS", busAddress},
		{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + systemBus},
		{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""}, {"XAUTHORITY", ""},
		{"HOME", fFolder}, {"XDG_CONFIG_HOME", fFolder + "/config"},
		{"XDG_DATA_HOME", data}, {"XDG_CACHE_HOME", fFolder + "/cache"},
		// Settings in a file of its own, never the machine's.
		{"GSETTINGS_BACKEND", "keyfile"}};
	std::string log = fFolder + "/shell.log";
	std::string size = std::to_string(width) + "x" + std::to_string(height);
	fShell = Spawn({"gnome-shell", "--headless", "--wayland",
					   "--virtual-monitor", size,
					   "--wayland-display=" + socket},
		changes, log, log);
	if (fShell <= 0) {
		*error = "cannot start gnome-shell";
		return false;
	}
	// The name was given on the command line, so the path is known without searching for it.
	fWayland = runtime + "/" + socket;

	// XWayland: the display whose lock holds the shell's process id, and
	// the authority file mutter made for it.
	std::string pid = std::to_string(fShell);
	bool up = wait_for(
		[&] {
			// Both are cleared at every poll, so a result holds only what this pass found; the
			// loop below also runs only while fDisplay is empty.
			fDisplay.clear();
			fAuthority.clear();
			for (int number = 0; number < 200 && fDisplay.empty(); number++) {
				std::string lock = ReadFile(
					"/tmp/.X" + std::to_string(number) + "-lock");
				size_t start = lock.find_first_not_of(' ');
				// The process id is padded with spaces. For "      4321\n" start is 6, the newline
				// is at 10, and the 4 characters between are compared with pid. An empty text
				// gives npos and is passed over.
				if (start != std::string::npos
					&& lock.substr(start,
						   lock.find_first_of(" \n", start) - start)
						== pid)
					fDisplay = ":" + std::to_string(number);
			}
			if (DIR* files = opendir(runtime.c_str())) {
				while (dirent* entry = readdir(files)) {
					std::string name = entry->d_name;
					if (name.rfind(".mutter-Xwaylandauth.", 0) == 0)
						fAuthority = runtime + "/" + name;
				}
				closedir(files);
			}
			// The empty uuid names no extension: any answer, even one without a state, shows that
			// the shell serves its interface. It is asked last because the call can block for five
			// seconds.
			return !fDisplay.empty() && !fAuthority.empty()
				&& ExtensionState("") != -2;
		},
		30000);
	if (!up) {
		*error = "GNOME Shell did not start; its log:\n" + ReadFile(log);
		return false;
	}
	return true;
}


std::map<std::string, std::string>
HeadlessGnome::Environment() const
{
	return {{"DISPLAY", fDisplay}, {"XAUTHORITY", fAuthority},
		{"WAYLAND_DISPLAY", fWayland}, {"XDG_CURRENT_DESKTOP", "GNOME"},
		{"DBUS_SESSION_BUS_ADDRESS", fBus}};
}


// -2 while the shell does not answer at all.
int
HeadlessGnome::ExtensionState(const std::string& uuid)
{
	// NULL comes back for a failed call, a timeout or a reply of another type, and all three count
	// as no answer. The call takes over the floating arguments, so they are not released here.
	GVariant* reply = g_dbus_connection_call_sync(fConnection,
		"org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions",
		"GetExtensionInfo", g_variant_new("(s)", uuid.c_str()),
		G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, NULL,
		NULL);
	if (reply == NULL)
		return -2;
	GVariant* info = g_variant_get_child_value(reply, 0);
	double state = -1;
	// The state travels as a double. The lookup leaves the variable alone when the key is missing,
	// so -1 remains for an extension the shell does not know.
	g_variant_lookup(info, "state", "d", &state);
	g_variant_unref(info);
	g_variant_unref(reply);
	return (int)state;
}


bool
HeadlessGnome::EnableExtension(const std::string& uuid)
{
	GVariant* reply = g_dbus_connection_call_sync(fConnection,
		"org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions",
		"EnableExtension", g_variant_new("(s)", uuid.c_str()),
		G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, NULL,
		NULL);
	if (reply == NULL)
		return false;
	// GLib writes a gboolean, which is as wide as an int, so a C++ bool would be too small here.
	gboolean done = FALSE;
	g_variant_get(reply, "(b)", &done);
	g_variant_unref(reply);
	return done;
}


bool
HeadlessGnome::_ShellPointer(int* x, int* y)
{
	// The object belongs to an extension running inside the shell, hence the shell's own bus name.
	// On failure x and y keep their values.
	GVariant* reply = g_dbus_connection_call_sync(fConnection,
		"org.gnome.Shell", "/org/orphix/Pointer", "org.orphix.Pointer",
		"GetPosition", NULL, G_VARIANT_TYPE("(ii)"),
		G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, NULL, NULL);
	if (reply == NULL)
		return false;
	g_variant_get(reply, "(ii)", x, y);
	g_variant_unref(reply);
	return true;
}


bool
HeadlessGnome::MovePointer(int x, int y, std::string* error)
{
	const char* kService = "org.gnome.Mutter.RemoteDesktop";
	GError* failure = NULL;
	if (fRemote.empty()) {
		// The session lives as long as this connection.
		GVariant* reply = g_dbus_connection_call_sync(fConnection, kService,
			"/org/gnome/Mutter/RemoteDesktop", kService, "CreateSession", NULL,
			G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, NULL,
			&failure);
		if (reply == NULL) {
			*error = std::string("no remote desktop session: ")
				+ failure->message;
			g_error_free(failure);
			return false;
		}
		const gchar* path = NULL;
		g_variant_get(reply, "(&o)", &path);
		// The &o format lends a pointer into the reply, so the path is copied before the reply is
		// released.
		fRemote = path;
		g_variant_unref(reply);
		reply = g_dbus_connection_call_sync(fConnection, kService,
			fRemote.c_str(), "org.gnome.Mutter.RemoteDesktop.Session", "Start",
			NULL, NULL, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, NULL, &failure);
		if (reply == NULL) {
			*error = std::string("the remote desktop session did not start: ")
				+ failure->message;
			g_error_free(failure);
			return false;
		}
		g_variant_unref(reply);
	}
	// Each turn reads the position and sends only the difference. For a target of 300,200 with the
	// pointer at 100,50 it sends 200,150; if the pointer then stands at 290,200, the next turn
	// sends 10,0.
	for (int attempt = 0; attempt < 10; attempt++) {
		int nowX = 0;
		int nowY = 0;
		if (!_ShellPointer(&nowX, &nowY)) {
			*error = "the extension does not tell where the pointer is";
			return false;
		}
		if (nowX == x && nowY == y)
			return true;
		GVariant* reply = g_dbus_connection_call_sync(fConnection, kService,
			fRemote.c_str(), "org.gnome.Mutter.RemoteDesktop.Session",
			"NotifyPointerMotionRelative",
			g_variant_new("(dd)", (double)(x - nowX), (double)(y - nowY)), NULL,
			G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, NULL, &failure);
		if (reply == NULL) {
			*error = std::string("the pointer did not move: ")
				+ failure->message;
			g_error_free(failure);
			return false;
		}
		g_variant_unref(reply);
		// Gives the shell 50 ms to apply the motion before the position is read again.
		usleep(50000);
	}
	*error = "the pointer did not get to " + std::to_string(x) + ","
		+ std::to_string(y);
	return false;
}
