/*
 * Runs an Xvfb server as a child process for a test and inspects what is on its screen. Start()
 * spawns the server, learns its display number through a pipe and opens a connection, which
 * Capture(), FindWindow() and SetResources() then share; without it they return false. Stop() and
 * Kill() close the connection before ending the server, and reset both fields so that a repeated
 * call does nothing.
 */
#include "XScreen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>


// Last: its macros clash with common names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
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
	// The server picks a free display number itself and writes it to the
	// pipe once it listens: no race with servers that other tests start.
	int ready[2];
	if (pipe(ready) != 0) {
		*error = std::string("cannot start Xvfb: ") + strerror(errno);
		return false;
	}
	// Only the read end is closed on exec: the child must inherit the write end, whose number it
	// gets after -displayfd.
	fcntl(ready[0], F_SETFD, FD_CLOEXEC);
	std::string fd = std::to_string(ready[1]);
	std::string screen = std::to_string(width) + "x" + std::to_string(height)
		+ "x24";
	const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
		screen.c_str(), "-nolisten", "tcp", NULL};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t pid;
	int spawned = posix_spawn(&pid, "/usr/bin/Xvfb", &actions, NULL,
		(char* const*)argv, environ);
	posix_spawn_file_actions_destroy(&actions);
	// With the parent's copy closed, a server that exits early gives end of file below instead of
	// a wait for the timeout.
	close(ready[1]);
	// posix_spawn() returns the error number itself, hence strerror(spawned) and not errno.
	if (spawned != 0) {
		close(ready[0]);
		*error = std::string("cannot start Xvfb: ") + strerror(spawned);
		return false;
	}

	std::string number;
	pollfd waiting = {ready[0], POLLIN, 0};
	// The 15 seconds apply to each byte. If the server writes "7" and a newline, number is "7" and
	// the display name ":7"; a timeout or end of file before a digit leaves it empty.
	while (poll(&waiting, 1, 15000) == 1) {
		char c;
		if (read(ready[0], &c, 1) != 1 || c == '\n')
			break;
		number += c;
	}
	close(ready[0]);
	::Display* display = NULL;
	if (!number.empty())
		display = XOpenDisplay((":" + number).c_str());
	// fServer is not set yet, so Stop() could not end this child; it has to be ended and reaped
	// here.
	if (display == NULL) {
		kill(pid, SIGTERM);
		waitpid(pid, NULL, 0);
		*error = "Xvfb did not start";
		return false;
	}
	fServer = pid;
	fName = ":" + number;
	fDisplay = display;
	fWidth = width;
	fHeight = height;
	return true;
}


void
XScreen::Stop()
{
	if (fDisplay != NULL) {
		XCloseDisplay(as_x(fDisplay));
		fDisplay = NULL;
	}
	// The check matters beyond skipping work: kill() with -1 would signal every process the user
	// may signal.
	if (fServer > 0) {
		kill(fServer, SIGTERM);
		waitpid(fServer, NULL, 0);
		fServer = -1;
	}
}


void
XScreen::Kill()
{
	// The test's own connection goes first: Xlib would end the test on
	// finding the server gone.
	if (fDisplay != NULL) {
		XCloseDisplay(as_x(fDisplay));
		fDisplay = NULL;
	}
	if (fServer > 0) {
		// Unlike the SIGTERM in Stop(), SIGKILL gives the server no chance to shut down in order.
		kill(fServer, SIGKILL);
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
	XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, fWidth,
		fHeight, AllPlanes, ZPixmap);
	if (image == NULL)
		return false;
	// Rows follow each other without padding: at width 320, the pixel at x 5, y 2 has index 2 *
	// 320 + 5 = 645.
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
	return FindWindowOn(fDisplay, title, x, y, width, height);
}


bool
XScreen::FindWindowOn(void* where, const char* title, int32* x, int32* y,
	int32* width, int32* height)
{
	::Display* display = as_x(where);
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
	// Only direct children of the root are searched, from the bottom of the stack up, so the
	// lowest viewable match wins.
	for (unsigned int i = 0; i < count && !found; i++) {
		XWindowAttributes attributes;
		if (!XGetWindowAttributes(display, children[i], &attributes)
			|| attributes.map_state != IsViewable)
			continue;
		char* name = NULL;
		if (XFetchName(display, children[i], &name) && name != NULL) {
			// "*x" is any title that ends in x.
			size_t length = strlen(name);
			size_t wanted = strlen(title);
			// For "*Edit", wanted is 5; the name "My Edit" has length 7, so the comparison starts
			// at 7 - 4 = 3. The length check keeps that offset from going negative.
			bool matches = title[0] == '*' ? length >= wanted - 1
					&& strcmp(name + length - (wanted - 1), title + 1) == 0
										   : strcmp(name, title) == 0;
			if (matches) {
				*x = attributes.x;
				*y = attributes.y;
				if (width != NULL)
					*width = attributes.width;
				if (height != NULL)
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


bool
XScreen::SetResources(const std::string& resources)
{
	::Display* display = as_x(fDisplay);
	if (display == NULL)
		return false;
	XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER,
		XA_STRING, 8, PropModeReplace,
		reinterpret_cast<const unsigned char*>(resources.c_str()),
		(int)resources.size());
	// Waits until the server has handled the change, so that clients connecting after the return
	// find the new resources.
	XSync(display, False);
	return true;
}
