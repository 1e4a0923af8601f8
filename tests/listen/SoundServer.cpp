/*
 * Runs a private PulseAudio daemon as a child process out of a temporary folder and drives it with
 * command line clients. The constructor makes the folder, spawns the daemon, polls its socket
 * until a connection succeeds and then wakes the null output; a failure before that last step
 * leaves fServer at or below zero, which IsRunning() reports. Clients are started with
 * Environment(), which points them at the socket in that folder. The destructor ends the quiet
 * player first, then the daemon, and deletes the folder last.
 */
#include "SoundServer.h"

#include "Spawn.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>


const char* SoundServer::kMonitorName = "orphixnull.monitor";
const char* SoundServer::kMonitorDescription = "Monitor of Null Output";


SoundServer::SoundServer()
{
	const char* base = getenv("TMPDIR");
	std::string pattern = std::string(
							  base != NULL && base[0] != '\0' ? base : "/tmp")
		+ "/orphix-sound-XXXXXX";
	// mkdtemp fills in the X's in place, so pattern holds the real name afterwards. On failure
	// fFolder stays empty and the destructor has nothing to remove.
	if (mkdtemp(pattern.data()) == NULL)
		return;
	fFolder = pattern;
	fSocket = fFolder + "/native";
	// Clients never start a server of their own, whatever the machine says.
	FILE* config = fopen((fFolder + "/client.conf").c_str(), "w");
	if (config != NULL) {
		fputs("autospawn = no\n", config);
		fclose(config);
	}

	// Its cookie and state go to the temporary folder, not the home.
	std::string protocol = "module-native-protocol-unix auth-anonymous=1 "
						   "socket="
		+ fSocket;
	// The daemon stays in the foreground, so the process id from Spawn is the one to signal and
	// wait for later.
	fServer = Spawn({"pulseaudio", "-n", "--daemonize=no",
						"--exit-idle-time=-1", "--use-pid-file=no",
						"--realtime=no", "--high-priority=no",
						"--log-target=stderr", "-L",
						"module-null-sink sink_name=orphixnull rate=44100",
						"-L", protocol},
		{{"HOME", fFolder}, {"XDG_RUNTIME_DIR", fFolder},
			{"XDG_CONFIG_HOME", fFolder}, {"XDG_STATE_HOME", fFolder},
			{"DBUS_SESSION_BUS_ADDRESS", ""}, {"PULSE_SERVER", ""}});
	if (fServer <= 0)
		return;
	// The wait counts only its sleeps: 500 rounds of 10 ms. A daemon that exits early is reaped
	// here, so its id is dropped at once; signalling or waiting for it again could hit another
	// process.
	for (int32_t waited = 0; waited < 5000 && !_Accepts(); waited += 10) {
		int status;
		if (waitpid(fServer, &status, WNOHANG) == fServer) {
			fServer = -1;
			return;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	if (!_Accepts()) {
		Kill();
		return;
	}
	_Wake();
}


// An idle null output renders in blocks of two seconds, so a new listener
// would wait that long for its first sound. A quiet player asking for a
// short latency, and a suspend that restarts the output's clock, keep its
// blocks short from the start.
void
SoundServer::_Wake()
{
	fKeeper = Spawn({"pacat", "--playback", "--raw", "--latency-msec=20",
						"/dev/zero"},
		Environment());
	std::string inputs;
	for (int32_t waited = 0; waited < 5000 && inputs.empty(); waited += 10) {
		_Control({"list", "short", "sink-inputs"}, &inputs);
		if (inputs.empty())
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	_Control({"suspend-sink", "orphixnull", "1"});
	_Control({"suspend-sink", "orphixnull", "0"});
}


bool
SoundServer::_Control(const std::vector<std::string>& words,
	std::string* output) const
{
	std::vector<std::string> command = {"pactl"};
	command.insert(command.end(), words.begin(), words.end());
	std::string path = fFolder + "/pactl.out";
	// The command has ended before its output file is read, so the text is complete. Calls share
	// one file name and must not overlap.
	bool done = WaitFor(Spawn(command, Environment(), path)) == 0;
	if (output != NULL) {
		FILE* file = fopen(path.c_str(), "r");
		output->clear();
		char buffer[256];
		size_t got;
		while (
			file != NULL && (got = fread(buffer, 1, sizeof(buffer), file)) > 0)
			output->append(buffer, got);
		if (file != NULL)
			fclose(file);
	}
	return done;
}


SoundServer::~SoundServer()
{
	if (fKeeper > 0) {
		kill(fKeeper, SIGTERM);
		WaitFor(fKeeper);
	}
	if (fServer > 0) {
		// A stopped process does not act on SIGTERM until it is continued, so after Stall() the
		// waitpid below would hang without this.
		Resume();
		kill(fServer, SIGTERM);
		int status;
		waitpid(fServer, &status, 0);
	}
	std::error_code ignored;
	if (!fFolder.empty())
		std::filesystem::remove_all(fFolder, ignored);
}


bool
SoundServer::_Accepts() const
{
	int probe = socket(AF_UNIX, SOCK_STREAM, 0);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	// The address is zeroed and the copy leaves out the last byte, so the path stays terminated.
	strncpy(address.sun_path, fSocket.c_str(), sizeof(address.sun_path) - 1);
	bool accepted = connect(probe, (sockaddr*)&address, sizeof(address)) == 0;
	close(probe);
	return accepted;
}


std::map<std::string, std::string>
SoundServer::Environment() const
{
	return {
		{"PULSE_SERVER", "unix:" + fSocket},
		{"PULSE_COOKIE", fFolder + "/client-cookie"},
		{"PULSE_CLIENTCONFIG", fFolder + "/client.conf"},
		{"XDG_RUNTIME_DIR", fFolder},
	};
}


pid_t
SoundServer::Play(const std::string& path) const
{
	return Spawn({"paplay", path}, Environment());
}


void
SoundServer::Stall()
{
	if (fServer > 0)
		kill(fServer, SIGSTOP);
}


void
SoundServer::Resume()
{
	if (fServer > 0)
		kill(fServer, SIGCONT);
}


void
SoundServer::Kill()
{
	if (fServer <= 0)
		return;
	// SIGKILL also ends a server that is stopped. Clearing fServer after the wait keeps the
	// destructor from signalling a reaped process.
	kill(fServer, SIGKILL);
	int status;
	waitpid(fServer, &status, 0);
	fServer = -1;
}
