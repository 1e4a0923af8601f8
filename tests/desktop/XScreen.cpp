#include "XScreen.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// Last: its macros clash with common names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

static ::Display*
as_x(void* display)
{
	return static_cast<::Display*>(display);
}


XScreen::XScreen()
	:
	fServer(-1),
	fDisplay(NULL),
	fWidth(0),
	fHeight(0)
{
}


XScreen::~XScreen()
{
	Stop();
}


bool
XScreen::HaveXvfb()
{
	return access("/usr/bin/Xvfb", X_OK) == 0;
}


bool
XScreen::Start(int32 width, int32 height, std::string* error)
{
	// A number nobody holds: no lock file and no socket. Xvfb refuses a
	// taken one, so a race with another server only costs another try.
	for (int number = 90 + (int)(getpid() % 300); number < 1000; number++) {
		char lock[64];
		char socket[64];
		snprintf(lock, sizeof(lock), "/tmp/.X%d-lock", number);
		snprintf(socket, sizeof(socket), "/tmp/.X11-unix/X%d", number);
		struct stat info;
		if (stat(lock, &info) == 0 || stat(socket, &info) == 0)
			continue;

		std::string name = ":" + std::to_string(number);
		std::string screen = std::to_string(width) + "x"
			+ std::to_string(height) + "x24";
		const char* argv[] = {"Xvfb", name.c_str(), "-screen", "0",
			screen.c_str(), "-nolisten", "tcp", NULL};
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		pid_t pid;
		int spawned = posix_spawn(&pid, "/usr/bin/Xvfb", &actions, NULL,
			(char* const*)argv, environ);
		posix_spawn_file_actions_destroy(&actions);
		if (spawned != 0) {
			*error = std::string("cannot start Xvfb: ") + strerror(spawned);
			return false;
		}

		auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		while (std::chrono::steady_clock::now() < deadline) {
			int status;
			if (waitpid(pid, &status, WNOHANG) == pid) {
				pid = -1;
				break;
			}
			::Display* display = XOpenDisplay(name.c_str());
			if (display != NULL) {
				fServer = pid;
				fName = name;
				fDisplay = display;
				fWidth = width;
				fHeight = height;
				return true;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		if (pid > 0) {
			kill(pid, SIGTERM);
			waitpid(pid, NULL, 0);
		}
	}
	*error = "Xvfb did not start on any free display";
	return false;
}


void
XScreen::Stop()
{
	if (fDisplay != NULL) {
		XCloseDisplay(as_x(fDisplay));
		fDisplay = NULL;
	}
	if (fServer > 0) {
		kill(fServer, SIGTERM);
		waitpid(fServer, NULL, 0);
		fServer = -1;
	}
}


bool
XScreen::Capture(std::vector<uint32>* pixels)
{
	::Display* display = as_x(fDisplay);
	if (display == NULL)
		return false;
	XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0,
		fWidth, fHeight, AllPlanes, ZPixmap);
	if (image == NULL)
		return false;
	pixels->resize((size_t)fWidth * fHeight);
	for (int32 y = 0; y < fHeight; y++) {
		for (int32 x = 0; x < fWidth; x++) {
			unsigned long value = XGetPixel(image, x, y);
			// The depth the server was started with: 8 bits a channel.
			(*pixels)[(size_t)y * fWidth + x] = 0xff000000u
				| (uint32)(value & 0xffffff);
		}
	}
	XDestroyImage(image);
	return true;
}


bool
XScreen::FindWindow(const char* title, int32* x, int32* y, int32* width,
	int32* height)
{
	::Display* display = as_x(fDisplay);
	if (display == NULL)
		return false;
	::Window root = DefaultRootWindow(display);
	::Window rootReturn;
	::Window parent;
	::Window* children = NULL;
	unsigned int count = 0;
	if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
		return false;
	bool found = false;
	for (unsigned int i = 0; i < count && !found; i++) {
		XWindowAttributes attributes;
		if (!XGetWindowAttributes(display, children[i], &attributes)
			|| attributes.map_state != IsViewable)
			continue;
		char* name = NULL;
		if (XFetchName(display, children[i], &name) && name != NULL) {
			if (strcmp(name, title) == 0) {
				*x = attributes.x;
				*y = attributes.y;
				*width = attributes.width;
				*height = attributes.height;
				found = true;
			}
			XFree(name);
		}
	}
	if (children != NULL)
		XFree(children);
	return found;
}
