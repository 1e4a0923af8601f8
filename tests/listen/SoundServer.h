#ifndef SOUND_SERVER_H
#define SOUND_SERVER_H

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// A PulseAudio server of the test's own, with one null output whose
// monitor is the default source; its runtime folder, socket and settings
// are temporary, so nothing of the machine's own sound is touched.
class SoundServer {
public:
							SoundServer();
							~SoundServer();

			bool			IsRunning() const { return fServer > 0; }
	// What a client of this server needs in its environment.
			std::map<std::string, std::string> Environment() const;

	// Plays a sound file into the null output; the player's process id.
			pid_t			Play(const std::string& path) const;
			void			Stall();
			void			Resume();
	// Gone at once, as a crashed server is.
			void			Kill();

	static	const char*		kMonitorName;
	static	const char*		kMonitorDescription;

private:
			bool			_Accepts() const;
			bool			_Control(const std::vector<std::string>& words,
								std::string* output = NULL) const;
			void			_Wake();

			std::string		fFolder;
			std::string		fSocket;
			pid_t			fServer = -1;
			pid_t			fKeeper = -1;
};

#endif
