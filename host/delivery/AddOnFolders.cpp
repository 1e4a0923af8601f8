/*
 * Works out which add-on files to load by merging the program's own folder with the user's. Files
 * finds both folders, lists each through AddOn::FilesIn and lets a user's file replace one with
 * the same leaf name. A missing user folder is normal and gives no error.
 */
#include "delivery/AddOnFolders.h"

#include "delivery/AddOn.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>


static bool
IsFolder(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}


static std::string
LeafOf(const std::string& path)
{
	size_t slash = path.find_last_of('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}


std::string
AddOnFolders::ProgramFolder()
{
	char path[PATH_MAX];
	// readlink does not terminate its result, so one byte is held back for the end mark.
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return ".";
	path[length] = '\0';
	std::string folder(path);
	size_t slash = folder.find_last_of('/');
	return slash == std::string::npos ? "." : folder.substr(0, slash);
}


std::string
AddOnFolders::OwnFolder(const std::string& programFolder)
{
	std::string built = programFolder + "/add-ons";
	std::string installed = programFolder + "/../lib/orphix/add-ons";
	// The build folder wins when both exist, and is also the answer when neither does. From
	// /usr/bin, the installed one resolves to /usr/lib/orphix/add-ons.
	if (IsFolder(built) || !IsFolder(installed))
		return built;
	char resolved[PATH_MAX];
	return realpath(installed.c_str(), resolved) != NULL ? resolved : installed;
}


std::string
AddOnFolders::UserFolder()
{
	// Only an absolute XDG_DATA_HOME counts; a relative one is ignored.
	const char* data = getenv("XDG_DATA_HOME");
	if (data != NULL && data[0] == '/')
		return std::string(data) + "/orphix/add-ons";
	const char* home = getenv("HOME");
	if (home == NULL || home[0] == '\0') {
		struct passwd* user = getpwuid(getuid());
		home = user != NULL ? user->pw_dir : NULL;
	}
	if (home == NULL || home[0] == '\0')
		return "";
	return std::string(home) + "/.local/share/orphix/add-ons";
}


std::vector<std::string>
AddOnFolders::Files(std::string* error)
{
	std::vector<std::string> files = AddOn::FilesIn(OwnFolder(ProgramFolder()),
		error);
	std::string user = UserFolder();
	if (user.empty() || !IsFolder(user))
		return files;
	std::string userError;
	for (const std::string& file : AddOn::FilesIn(user, &userError)) {
		std::string leaf = LeafOf(file);
		// The replacement goes to the end, not into the old position: own a, b with a user's a
		// loads as b, a.
		files.erase(std::remove_if(files.begin(), files.end(),
						[&leaf](const std::string& own) {
							return LeafOf(own) == leaf;
						}),
			files.end());
		files.push_back(file);
	}
	// The own folder's error takes precedence; the user's is reported only if there is none.
	if (error->empty())
		*error = userError;
	return files;
}
