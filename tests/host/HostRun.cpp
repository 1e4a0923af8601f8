/*
 * Runs the player as a child process inside a temporary folder, gathers its exit status and
 * output, and makes the sound files, playlists and folder trees that tests feed it. Start builds
 * the command line and environment and sends output to .out and .err in the folder; Finish reaps
 * the child and reads those two files, and Run is one after the other. Both files have fixed
 * names, so a folder serves one run at a time. Nothing else may reap the child between Start and
 * Finish, or its status is lost.
 */
#include "HostRun.h"

#include "Spawn.h"

#include <WavWriter.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>


HostFolder::HostFolder()
{
	const char* base = getenv("TMPDIR");
	std::string pattern = std::string(
							  base != NULL && base[0] != '\0' ? base : "/tmp")
		+ "/orphix-host-XXXXXX";
	// mkdtemp replaces the X's in place, so it needs a writable copy with its closing zero. If it
	// fails, fPath stays empty, and the destructor then removes nothing.
	std::vector<char> buffer(pattern.begin(), pattern.end());
	buffer.push_back('\0');
	if (mkdtemp(buffer.data()) != NULL)
		fPath = buffer.data();
}


HostFolder::~HostFolder()
{
	// The overload taking an error code reports failure there instead of throwing out of a
	// destructor.
	std::error_code ignored;
	if (!fPath.empty())
		std::filesystem::remove_all(fPath, ignored);
}


RunResult
HostFolder::Run(const std::vector<std::string>& arguments,
	const std::map<std::string, std::string>& environment) const
{
	return Finish(Start(arguments, environment));
}


pid_t
HostFolder::Start(const std::vector<std::string>& arguments,
	const std::map<std::string, std::string>& environment) const
{
	std::string outPath = File(".out");
	std::string errPath = File(".err");
	std::vector<std::string> all = {ORPHIX_PROGRAM, "--headless"};
	bool hasSettings = false;
	for (const std::string& argument : arguments)
		hasSettings = hasSettings || argument == "--settings";
	if (!hasSettings) {
		all.push_back("--settings");
		all.push_back(File("settings"));
	}
	all.insert(all.end(), arguments.begin(), arguments.end());
	// No add-ons of the user's own.
	std::map<std::string, std::string> changes = {{"DISPLAY", ""},
		{"XDG_DATA_HOME", fPath + "/data"}};
	// Assigned last, so a caller's value replaces a default of the same name.
	for (const auto& [name, value] : environment)
		changes[name] = value;
	return Spawn(all, changes, outPath, errPath, fPath);
}


RunResult
HostFolder::Finish(pid_t child) const
{
	RunResult result{-1, "", ""};
	int status = 0;
	// The check for a positive id matters: waitpid(-1) would reap whichever child ended first. A
	// child ended by a signal keeps status -1, but its output is still read.
	if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
		result.status = WEXITSTATUS(status);
	result.out = ReadFile(File(".out"));
	result.err = ReadFile(File(".err"));
	return result;
}


std::vector<std::string>
HostFolder::LogLines(const std::string& log) const
{
	std::vector<std::string> lines;
	std::istringstream stream(ReadFile(File(log)));
	std::string line;
	while (std::getline(stream, line))
		lines.push_back(line);
	return lines;
}


int32
CountLines(const std::string& text)
{
	int32 count = 0;
	std::istringstream stream(text);
	std::string line;
	// rfind from position 0 can match only at the start of the line, so the prefix further in does
	// not count.
	while (std::getline(stream, line))
		count += line.rfind("orphix: ", 0) == 0;
	return count;
}


void
WriteFile(const std::string& path, const std::string& contents)
{
	std::ofstream file(path, std::ios::binary | std::ios::trunc);
	file << contents;
}


void
WriteSine(const std::string& path, double frequency, double amplitude,
	double seconds, int32 rate, int32 channels, const char* title,
	const char* artist)
{
	int64 frames = (int64)(seconds * rate);
	std::vector<int16> samples((size_t)frames * channels);
	for (int64 i = 0; i < frames; i++) {
		// At amplitude 0.5 the peak is 32767 * 0.5, rounded to 16384.
		int16 value = (int16)std::lround(
			32767 * amplitude * std::sin(2 * M_PI * frequency * i / rate));
		for (int32 c = 0; c < channels; c++)
			samples[(size_t)i * channels + c] = value;
	}
	WriteWav(path, rate, channels, samples, title, artist);
}


int
RunProgram(const std::vector<std::string>& arguments, const std::string& out,
	const std::string& err, const std::map<std::string, std::string>& changes)
{
	return WaitFor(Spawn(arguments, changes, out, err));
}


bool
Ffmpeg(std::vector<std::string> arguments)
{
	arguments.insert(arguments.begin(),
		{"ffmpeg", "-nostdin", "-v", "error", "-y"});
	return RunProgram(arguments) == 0;
}


void
WriteRamp(const std::string& path, double seconds, int32 rate, int16 tag)
{
	int64 frames = (int64)(seconds * rate);
	std::vector<int16> samples((size_t)frames * 2);
	for (int64 i = 0; i < frames; i++) {
		// Frame 800 gives 100. The value stops at 32767 from frame 262136 on, about 5.9 s at 44100
		// Hz, and no longer tells the place.
		samples[(size_t)i * 2] = (int16)std::min<int64>(i / 8, 32767);
		samples[(size_t)i * 2 + 1] = tag;
	}
	WriteWav(path, rate, 2, samples);
}


void
WriteNestedPlaylists(const HostFolder& folder)
{
	for (int level = 1; level <= 7; level++) {
		std::string text;
		for (int i = 0; i < 10; i++) {
			text += level < 7 ? "l" + std::to_string(level + 1) + ".m3u\n"
							  : std::string("s.wav\n");
		}
		WriteFile(folder.File("l" + std::to_string(level) + ".m3u"), text);
	}
}


void
WriteLinkedFolders(const HostFolder& folder)
{
	namespace fs = std::filesystem;
	for (int level = 0; level <= 13; level++)
		fs::create_directory(folder.File("d" + std::to_string(level)));
	for (int level = 0; level < 13; level++) {
		for (int link = 0; link < 4; link++) {
			// A relative link is resolved from the folder that holds it, so d0/l0 leads to the d1
			// beside d0. d13 gets no links, which ends every way down.
			fs::create_directory_symlink("../d" + std::to_string(level + 1),
				folder.File(
					"d" + std::to_string(level) + "/l" + std::to_string(link)));
		}
	}
}


bool
WaitEndedUnreaped(pid_t child)
{
	siginfo_t ended = {};
	for (int32 waited = 0; waited < 20000; waited += 10) {
		// WNOWAIT leaves the child for Finish to reap. With WNOHANG the call also returns 0 while
		// the child still runs, so si_pid, zeroed beforehand, tells the two apart.
		if (waitid(P_PID, child, &ended, WEXITED | WNOHANG | WNOWAIT) == 0
			&& ended.si_pid == child)
			return true;
		usleep(10000);
	}
	kill(child, SIGKILL);
	return false;
}
