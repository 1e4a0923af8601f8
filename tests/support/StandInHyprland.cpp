/*
 * Listens on a Unix socket in a fresh temporary folder and serves clients one at a time on its own
 * thread. The constructor makes the folders, binds, listens and then starts the thread; when a
 * step fails it returns early, with fFd still -1 and no thread. For each connection _Serve stores
 * the request and sends the answer set at that moment. fLock guards the two strings, while the
 * flags and the counter are atomic.
 */
#include "StandInHyprland.h"

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>


StandInHyprland::StandInHyprland()
	:
	fFd(-1),
	fStop(false),
	fSilent(false),
	fRequests(0),
	fAnswer("0, 0")
{
	char folder[] = "/tmp/orphix-hypr-XXXXXX";
	if (mkdtemp(folder) == NULL)
		return;
	fRuntime = folder;
	std::string instance = fRuntime + "/hypr/" + Signature();
	if (mkdir((fRuntime + "/hypr").c_str(), 0700) != 0
		|| mkdir(instance.c_str(), 0700) != 0)
		return;
	fPath = instance + "/.socket.sock";
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, fPath.c_str(), sizeof(address.sun_path) - 1);
	if (bind(fd, (sockaddr*)&address, sizeof(address)) != 0
		|| listen(fd, 16) != 0) {
		close(fd);
		return;
	}
	// Set before the thread starts, because _Serve reads fFd without a lock.
	fFd = fd;
	fThread = std::thread([this] { _Serve(); });
}


StandInHyprland::~StandInHyprland()
{
	fStop = true;
	// The join comes before the close, since the thread may still be polling the socket.
	if (fThread.joinable())
		fThread.join();
	if (fFd >= 0)
		close(fFd);
	if (!fRuntime.empty())
		system(("rm -rf '" + fRuntime + "'").c_str());
}


void
StandInHyprland::SetPointer(int x, int y)
{
	SetAnswer(std::to_string(x) + ", " + std::to_string(y));
}


void
StandInHyprland::SetAnswer(const std::string& answer)
{
	std::lock_guard<std::mutex> held(fLock);
	fAnswer = answer;
}


std::string
StandInHyprland::LastRequest()
{
	std::lock_guard<std::mutex> held(fLock);
	return fRequest;
}


void
StandInHyprland::_Serve()
{
	while (!fStop) {
		pollfd waiting = {fFd, POLLIN, 0};
		// The timeout of 50 ms brings the loop back to fStop when no client comes.
		if (poll(&waiting, 1, 50) <= 0)
			continue;
		int client = accept4(fFd, NULL, NULL, SOCK_CLOEXEC);
		if (client < 0)
			continue;
		char buffer[64];
		ssize_t got = read(client, buffer, sizeof(buffer));
		std::string answer;
		{
			std::lock_guard<std::mutex> held(fLock);
			fRequest.assign(buffer, got > 0 ? got : 0);
			// Copied, so that the lock is not held during the write and SetAnswer need not wait
			// for a slow client.
			answer = fAnswer;
		}
		// Raised after the request is stored, so a test that sees the count go up finds this
		// request or a later one in LastRequest.
		fRequests++;
		// Holds for at most 8 steps of 50 ms, 400 ms in all, and ends sooner when fStop is set.
		if (fSilent) {
			// Holds the connection as a stuck compositor would.
			for (int i = 0; i < 8 && !fStop; i++)
				usleep(50000);
		} else if (write(client, answer.data(), answer.size()) < 0) {
			// The asker gave up; the next one is served all the same.
		}
		close(client);
	}
}
