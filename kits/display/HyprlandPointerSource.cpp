#include "HyprlandPointerSource.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace BPrivate {

// A compositor that takes longer is not answering; asking again at every
// pulse would only hold the window up as long each time.
static const int kAnswerTimeout = 250;			// ms
static const bigtime_t kRetryAfter = 1000000;	// us
static const size_t kMaxAnswer = 256;

std::string
HyprlandPointerSource::SocketPath(std::string* error)
{
	const char* signature = getenv("HYPRLAND_INSTANCE_SIGNATURE");
	if (signature == NULL || signature[0] == '\0') {
		*error = "HYPRLAND_INSTANCE_SIGNATURE is not set";
		return "";
	}
	// It becomes a folder name: one name, never a way elsewhere.
	std::string name = signature;
	if (name == "." || name == ".." || name.find('/') != std::string::npos) {
		*error = "HYPRLAND_INSTANCE_SIGNATURE is not a plain name";
		return "";
	}
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	std::string path;
	if (runtime != NULL && runtime[0] == '/') {
		path = std::string(runtime) + "/hypr/" + name + "/.socket.sock";
		struct stat st;
		if (stat(path.c_str(), &st) != 0)
			path.clear();
	}
	if (path.empty())
		path = "/tmp/hypr/" + name + "/.socket.sock";
	return path;
}


HyprlandPointerSource::HyprlandPointerSource(const std::string& socketPath,
	const std::string& trouble)
	:
	fPath(socketPath),
	fTrouble(trouble),
	fRetryAt(0)
{
}


std::string
HyprlandPointerSource::Trouble() const
{
	std::lock_guard<std::mutex> held(fLock);
	return fTrouble;
}


bool
HyprlandPointerSource::ParseAnswer(const std::string& answer, BPoint* where)
{
	const char* text = answer.c_str();
	char* end = NULL;
	errno = 0;
	double x = strtod(text, &end);
	if (end == text || errno != 0 || *end != ',')
		return false;
	text = end + 1;
	double y = strtod(text, &end);
	if (end == text || errno != 0)
		return false;
	while (*end == ' ' || *end == '\n')
		end++;
	if (*end != '\0' || end != answer.c_str() + answer.size()
		|| !std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e6
		|| std::fabs(y) > 1e6)
		return false;
	*where = BPoint((float)x, (float)y);
	return true;
}


bool
HyprlandPointerSource::_Ask(std::string* answer, std::string* error)
{
	if (fPath.empty())
		return false;
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	if (fPath.size() >= sizeof(address.sun_path)) {
		*error = "its socket's path is too long: " + fPath;
		return false;
	}
	memcpy(address.sun_path, fPath.c_str(), fPath.size() + 1);
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	if (fd < 0) {
		*error = std::string("no socket: ") + strerror(errno);
		return false;
	}
	struct Closer {
		int fd;
		~Closer() { close(fd); }
	} closer{fd};
	if (connect(fd, (sockaddr*)&address, sizeof(address)) != 0
		&& errno != EINPROGRESS) {
		*error = fPath + ": " + strerror(errno);
		return false;
	}
	bigtime_t deadline = system_time() + kAnswerTimeout * 1000;
	auto wait = [&](short events) {
		while (true) {
			bigtime_t left = deadline - system_time();
			if (left <= 0)
				return false;
			pollfd entry = {fd, events, 0};
			int ready = poll(&entry, 1, (int)((left + 999) / 1000));
			if (ready > 0)
				return true;
			if (ready == 0 || errno != EINTR)
				return false;
		}
	};
	if (!wait(POLLOUT)) {
		*error = fPath + ": no answer";
		return false;
	}
	int failure = 0;
	socklen_t length = sizeof(failure);
	if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0
		|| failure != 0) {
		*error = fPath + ": " + strerror(failure != 0 ? failure : errno);
		return false;
	}
	// Only the compositor of this user may tell where the pointer is.
	ucred peer = {};
	length = sizeof(peer);
	if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0
		|| peer.uid != geteuid()) {
		*error = fPath + ": the socket belongs to another user";
		return false;
	}
	static const char kRequest[] = "cursorpos";
	if (send(fd, kRequest, sizeof(kRequest) - 1, MSG_NOSIGNAL)
		!= (ssize_t)sizeof(kRequest) - 1) {
		*error = fPath + ": " + strerror(errno);
		return false;
	}
	// The compositor answers and closes.
	char buffer[kMaxAnswer];
	answer->clear();
	while (true) {
		ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
		if (got == 0)
			return true;
		if (got > 0) {
			answer->append(buffer, got);
			if (answer->size() > kMaxAnswer) {
				*error = fPath + ": an answer too long for a position";
				return false;
			}
			continue;
		}
		if (errno == EINTR)
			continue;
		if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait(POLLIN)) {
			*error = fPath + ": no answer";
			return false;
		}
	}
}


bool
HyprlandPointerSource::Read(BPoint* where, uint32*)
{
	std::lock_guard<std::mutex> held(fLock);
	// No socket named: the reason was given when this was made.
	if (fPath.empty() || (!fTrouble.empty() && system_time() < fRetryAt))
		return false;
	std::string answer;
	std::string error;
	BPoint at;
	if (_Ask(&answer, &error)) {
		if (ParseAnswer(answer, &at)) {
			fTrouble.clear();
			if (where != NULL)
				*where = at;
			return true;
		}
		error = fPath + ": an answer that is not a position";
	}
	fTrouble = "Hyprland does not tell where the pointer is (" + error + ")";
	fRetryAt = system_time() + kRetryAfter;
	return false;
}

}	// namespace BPrivate
