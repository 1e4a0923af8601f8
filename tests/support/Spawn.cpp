/*
 * Starts a child with posix_spawnp and collects its exit status. Spawn prepares everything in the
 * parent: the environment, the argument array and the file actions, which the child carries out in
 * the order they were added. The pid it returns, or -1 on failure, goes to WaitFor, which turns a
 * pid of 0 or below into -1 without waiting.
 */
#include "Spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;


pid_t
Spawn(const std::vector<std::string>& arguments,
	const std::map<std::string, std::string>& changes, const std::string& out,
	const std::string& err, const std::string& folder)
{
	std::vector<std::string> environment;
	for (char** variable = environ; *variable != nullptr; variable++) {
		std::string entry = *variable;
		std::string name = entry.substr(0, entry.find('='));
		// Leaves out each variable named in changes; the next loop adds back those with a value,
		// so the old and new value never stand side by side.
		if (changes.find(name) == changes.end())
			environment.push_back(entry);
	}
	for (const auto& [name, value] : changes) {
		if (!value.empty())
			environment.push_back(name + "=" + value);
	}
	std::vector<char*> envp;
	// The pointers lead into the strings of environment, which must not change until the spawn is
	// done.
	for (std::string& entry : environment)
		envp.push_back(entry.data());
	envp.push_back(nullptr);
	std::vector<std::string> words(arguments);
	std::vector<char*> argv;
	for (std::string& word : words)
		argv.push_back(word.data());
	argv.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	if (!out.empty()) {
		posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
			O_WRONLY | O_CREAT | O_TRUNC, 0600);
	}
	// Duplicating descriptor 1 gives both streams one file offset; opening the file twice would
	// let them overwrite each other.
	if (!err.empty() && err == out)
		posix_spawn_file_actions_adddup2(&actions, 1, 2);
	else if (!err.empty()) {
		posix_spawn_file_actions_addopen(&actions, 2, err.c_str(),
			O_WRONLY | O_CREAT | O_TRUNC, 0600);
	}
	// Added after the opens, so relative names in out and err start from the parent's folder, not
	// from this one.
	if (!folder.empty())
		posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
	pid_t child = -1;
	if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(),
			envp.data())
		!= 0) {
		child = -1;
	}
	posix_spawn_file_actions_destroy(&actions);
	return child;
}


int
WaitFor(pid_t child)
{
	int status = 0;
	if (child <= 0 || waitpid(child, &status, 0) != child
		|| !WIFEXITED(status)) {
		return -1;
	}
	return WEXITSTATUS(status);
}
