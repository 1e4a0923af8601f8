#ifndef HEADLESS_COMPOSITOR_H
#define HEADLESS_COMPOSITOR_H

#include <string>
#include <sys/types.h>

// What each compositor a test runs needs alike: a folder of its own in
// /tmp, gone with it, and its processes ended.
class HeadlessCompositor {
protected:
							HeadlessCompositor() = default;
							~HeadlessCompositor();

	// program and XWayland, both installed.
	static	bool			InstalledWithXwayland(const char* program);
	// /tmp/orphix-name-XXXXXX into fFolder; false with *error naming who
	// wanted it.
			bool			MakeFolder(const char* name, const char* who,
								std::string* error);
	// SIGTERM, five seconds to go, then SIGKILL; nothing for no process.
	static	void			EndProcess(pid_t pid);

			std::string		fFolder;

private:
							HeadlessCompositor(const HeadlessCompositor&)
								= delete;
			HeadlessCompositor& operator=(const HeadlessCompositor&) = delete;
};

#endif
