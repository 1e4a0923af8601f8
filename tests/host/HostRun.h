#ifndef HOST_RUN_H
#define HOST_RUN_H

#include <ReadFile.h>
#include <SupportDefs.h>

#include <map>
#include <sys/types.h>
#include <string>
#include <vector>

// A run of the built player in a folder of its own.
struct RunResult {
	int				status;		// exit status, or -1 when it did not exit
	std::string		out;
	std::string		err;
};

class HostFolder {
public:
							HostFolder();
							~HostFolder();

	const	std::string&	Path() const { return fPath; }
			std::string		File(const std::string& name) const
								{ return fPath + "/" + name; }

	// Runs orphix with these arguments and environment additions; always
	// headless, with the settings in this folder unless given.
			RunResult		Run(const std::vector<std::string>& arguments,
								const std::map<std::string, std::string>&
									environment = {}) const;
	// The same, in two steps: the running player's process id (or -1),
	// then its result once it has ended.
			pid_t			Start(const std::vector<std::string>& arguments,
								const std::map<std::string, std::string>&
									environment = {}) const;
			RunResult		Finish(pid_t child) const;

			std::vector<std::string> LogLines(const std::string& log) const;

private:
			std::string		fPath;
};

// The player's own lines; the platform layer may print more in debug builds.
int32 CountLines(const std::string& text);

void WriteFile(const std::string& path, const std::string& contents);

// A sine of the given frequency and amplitude (0-1) as a WAV file.
void WriteSine(const std::string& path, double frequency, double amplitude,
	double seconds, int32 rate, int32 channels, const char* title = NULL,
	const char* artist = NULL);

// Runs a program to its end as Spawn starts it. Its exit status, or -1.
int RunProgram(const std::vector<std::string>& arguments,
	const std::string& out = "/dev/null", const std::string& err = "",
	const std::map<std::string, std::string>& changes = {});

// Runs ffmpeg quietly with these arguments; true when it succeeded.
bool Ffmpeg(std::vector<std::string> arguments);

// Stereo whose left sample tells where it is (frame / 8) and whose right
// sample is tag, so that a buffer shows which song and place it holds.
void WriteRamp(const std::string& path, double seconds, int32 rate, int16 tag);

// l1.m3u to l7.m3u, each naming the next ten times and the last s.wav
// ten times: millions of songs from a few hundred bytes. s.wav is the
// caller's.
void WriteNestedPlaylists(const HostFolder& folder);

// d0 to d13, four links in each to the next: 4^13 ways down, no song at
// the end.
void WriteLinkedFolders(const HostFolder& folder);

// Waits up to 20 s for the child to end, leaving it to be reaped; one that
// has not ended is killed. Whether it ended by itself.
bool WaitEndedUnreaped(pid_t child);

#endif
