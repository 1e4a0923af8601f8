/*
 * Starts the X and sound servers and waits until each is ready: Xvfb writes its display number to
 * a pipe, PulseAudio makes its socket file. Until then *server is -1, and a server that does not
 * get there is stopped here. Once *server holds a process id, ending it is up to the caller.
 */
#include "PrivateServers.h"

#include "ProcessCost.h"
#include "RunCost.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

std::string
StartXServer(int width, int height, pid_t* server, std::string* error)
{
	*server = -1;
	int fds[2];
	if (pipe(fds) != 0) {
		*error = std::string("pipe: ") + strerror(errno);
		return "";
	}
	const std::string screen = std::to_string(width) + "x"
		+ std::to_string(height) + "x24";
	pid_t pid = fork();
	if (pid == 0) {
		close(fds[0]);
		int quiet = open("/dev/null", O_WRONLY);
		dup2(quiet, 1);
		dup2(quiet, 2);
		std::string fd = std::to_string(fds[1]);
		execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
			screen.c_str(), "-nolisten", "tcp", (char*)NULL);
		_exit(127);
	}
	// The parent's copy of the write end has to go before the read: with it open, an Xvfb that
	// died early would never bring end-of-file, and the read would hang.
	close(fds[1]);
	char number[32] = {};
	ssize_t length = pid > 0 ? read(fds[0], number, sizeof(number) - 1) : -1;
	close(fds[0]);
	if (length <= 0) {
		*error = "Xvfb did not start (/usr/bin/Xvfb)";
		if (pid > 0)
			Stop(pid);
		return "";
	}
	*server = pid;
	// Cut at the newline: "99\n" becomes ":99".
	return ":" + std::string(number, strcspn(number, "\n"));
}


std::string
StartSoundServer(const std::string& folder, pid_t* server)
{
	*server = -1;
	if (access("/usr/bin/pulseaudio", X_OK) != 0)
		return "";
	std::string runtime = folder + "/pulse";
	mkdir(runtime.c_str(), 0700);
	std::string socket = runtime + "/native";
	pid_t pid = StartLogged(
		{"/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
			"--disallow-exit", "-F", "/dev/null", "-L",
			"module-null-sink sink_name=BenchOut rate=44100", "-L",
			"module-native-protocol-unix socket=" + socket},
		{"HOME=" + folder, "PULSE_RUNTIME_PATH=" + runtime,
			"XDG_RUNTIME_DIR=" + runtime},
		folder + "/pulse.log");
	// 100 tries of 50 ms, about 5 s.
	for (int i = 0; pid > 0 && i < 100; i++) {
		if (access(socket.c_str(), F_OK) == 0) {
			*server = pid;
			return socket;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	if (pid > 0)
		Stop(pid);
	return "";
}
