#ifndef OPTIONS_H
#define OPTIONS_H

#include <SupportDefs.h>

#include <string>
#include <vector>

// The command line of the player.
struct Options {
	std::vector<std::string> files;
	std::vector<std::string> addOns;	// --add-on; empty: add-ons/ beside us
	bool			noAddOns = false;	// --add-on none: the host alone
	std::string		settings;			// empty: the default folder
	std::string		script;
	std::string		screenshot;
	std::string		record;
	int32			bufferFrames = 1024;
	int32			screenWidth = 640;
	int32			screenHeight = 400;
	int32			scale = 0;			// --scale; 0: the desktop's own
	bool			pointerSet = false;
	float			pointerX = 0;
	float			pointerY = 0;
	double			seconds = -1;		// < 0: to the end
	bool			headless = false;
	// Set by the player, not the command line: no display, but a song to
	// hear, so the virtual screen runs in real time with sound.
	bool			windowless = false;
	bool			mute = false;			// on the desktop: no sound
	bool			adaptiveLevels = true;	// --levels adaptive, else fixed
	bool			list = false;
	bool			listen = false;		// the desktop's sound, not files
	std::string		source;				// empty: the default output's monitor
	bool			sources = false;		// list the sound sources and exit
	bool			tray = false;		// start as an icon in the panel's tray
	bool			newInstance = false;	// a run of its own, beside another
	bool			play = false;		// handed to a running player: play now
	bool			help = false;
	bool			version = false;
	bool			diagnose = false;		// tell what the session gives, exit
	std::string		pointerSource;		// --pointer-source; empty: chosen

	// False with a one-line message on a bad command line.
			bool			Parse(int argc, char** argv, std::string* error);
	static	const char*		Usage();
};

#endif
