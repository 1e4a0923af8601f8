/*
 * Gives compositor tests a private folder, removed on destruction, and a way to end the processes
 * they start.
 */
#include "HeadlessCompositor.h"

#include "Polling.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>
#include <vector>


HeadlessCompositor::~HeadlessCompositor()
{
	if (!fFolder.empty())
		system(("rm -rf '" + fFolder + "'").c_str());
}


bool
HeadlessCompositor::InstalledWithXwayland(const char* program)
{
	return access(program, X_OK) == 0 && access("/usr/bin/Xwayland", X_OK) == 0;
}


bool
HeadlessCompositor::MakeFolder(const char* name, const char* who,
	std::string* error)
{
	std::string pattern = std::string("/tmp/orphix-") + name + "-XXXXXX";
	// mkdtemp writes the final name into its argument, so it gets a writable, terminated copy of
	// the pattern.
	std::vector<char> folder(pattern.begin(), pattern.end());
	folder.push_back('\0');
	if (mkdtemp(folder.data()) == NULL) {
		*error = std::string("no folder for ") + who;
		return false;
	}
	fFolder = folder.data();
	return true;
}


void
HeadlessCompositor::EndProcess(pid_t pid)
{
	// kill takes 0 and negative pids as groups of processes, not as one.
	if (pid <= 0)
		return;
	kill(pid, SIGTERM);
	reap(pid, 5000);
}
