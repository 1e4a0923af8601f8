#include "commandline/Options.h"

#include "shared/InputFile.h"

#include <PointerChoice.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>


static bool
ParseInt(const char* text, long low, long high, int32* value)
{
	errno = 0;
	char* end = NULL;
	long parsed = strtol(text, &end, 10);
	if (errno != 0 || end == text || *end != '\0' || parsed < low
		|| parsed > high) {
		return false;
	}
	*value = (int32)parsed;
	return true;
}


static bool
ParseFloat(const char* text, double* value)
{
	errno = 0;
	char* end = NULL;
	double parsed = strtod(text, &end);
	if (errno != 0 || end == text || *end != '\0' || !std::isfinite(parsed))
		return false;
	*value = parsed;
	return true;
}


// "AxB" with the separator given, each part an integer in range.
static bool
ParsePair(const char* text, char separator, long low, long high, int32* a,
	int32* b)
{
	const char* split = strchr(text, separator);
	if (split == NULL)
		return false;
	std::string first(text, split - text);
	return ParseInt(first.c_str(), low, high, a)
		&& ParseInt(split + 1, low, high, b);
}


const char*
Options::Usage()
{
	return
		"usage: orphix [options] [FILE...]\n"
		"       orphix --listen [options]\n"
		"Plays the files (or the built-in demo) through every visual add-on.\n"
		"A FILE may be a folder (searched for audio files) or a .m3u, .m3u8\n"
		"or .pls playlist.\n"
		"\n"
		"  --add-on PATH      load this add-on (repeatable) instead of add-ons/\n"
		"  --settings DIR     preference folder (default $XDG_CONFIG_HOME/orphix)\n"
		"  --buffer FRAMES    frames per audio buffer, 64-65536 (default 1024)\n"
		"  --seconds S        stop after S seconds of audio\n"
		"  --headless         virtual screen and clock, as fast as it goes (the\n"
		"                     default without a display for --script, --record\n"
		"                     and --screenshot; else songs play in real time)\n"
		"  --mute             on the desktop: play silently, paced by the clock\n"
		"  --screen WxH       virtual screen size (default 640x400)\n"
		"  --scale N          show every pixel N times larger, 1-4 (default:\n"
		"                     the desktop's scale; pictures of the screen 1)\n"
		"  --pointer X,Y      where the pointer starts\n"
		"  --script FILE      timed pointer actions, keys, drops, screenshots\n"
		"  --screenshot PATH  PNG of the screen when playback ends\n"
		"  --record PATH      animated GIF of the screen, 25 frames per second\n"
		"  --levels MODE      spectrum levels: adaptive (default) or fixed\n"
		"  --list             list the add-ons and exit\n"
		"  --version          the player's version\n"
		"  --diagnose         tell what the desktop gives the player, and exit\n"
		"  --pointer-source S where the pointer's position comes from: x11,\n"
		"                     kwin, gnome, hyprland or none (default: chosen\n"
		"                     for the desktop)\n"
		"  --listen           show what the desktop plays instead of files\n"
		"  --source NAME      listen to this sound source (see --sources)\n"
		"  --sources          list the sound sources and exit\n"
		"  --tray             start with the window hidden, as the panel's\n"
		"                     tray icon (with --listen: no window at all)\n"
		"  --help             this text\n"
		"\n"
		"Exit status: 0 done, 1 run-time failure, 2 bad usage.\n";
}


bool
Options::Parse(int argc, char** argv, std::string* error)
{
	bool endOfOptions = false;
	for (int i = 1; i < argc; i++) {
		std::string arg = argv[i];
		if (endOfOptions || arg.empty() || arg[0] != '-' || arg == "-") {
			files.push_back(arg);
			continue;
		}
		if (arg == "--") {
			endOfOptions = true;
			continue;
		}

		// --name=value and --name value both work.
		std::string name = arg;
		std::string value;
		bool hasValue = false;
		size_t equals = arg.find('=');
		if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
			name = arg.substr(0, equals);
			value = arg.substr(equals + 1);
			hasValue = true;
		}

		auto flag = [&](bool* target) {
			if (hasValue) {
				*error = "option " + name + " takes no value";
				return false;
			}
			*target = true;
			return true;
		};
		if (name == "--help" || name == "-h") {
			if (!flag(&help))
				return false;
			continue;
		}
		if (name == "--headless") {
			if (!flag(&headless))
				return false;
			continue;
		}
		if (name == "--mute") {
			if (!flag(&mute))
				return false;
			continue;
		}
		if (name == "--list") {
			if (!flag(&list))
				return false;
			continue;
		}
		if (name == "--version") {
			if (!flag(&version))
				return false;
			continue;
		}
		if (name == "--diagnose") {
			if (!flag(&diagnose))
				return false;
			continue;
		}
		if (name == "--listen") {
			if (!flag(&listen))
				return false;
			continue;
		}
		if (name == "--tray") {
			if (!flag(&tray))
				return false;
			continue;
		}
		if (name == "--sources") {
			if (!flag(&sources))
				return false;
			continue;
		}

		static const char* const kValued[] = {"--add-on", "--settings",
			"--buffer", "--seconds", "--screen", "--scale", "--pointer",
			"--script", "--screenshot", "--record", "--levels", "--source",
			"--pointer-source"};
		bool known = false;
		for (const char* option : kValued)
			known = known || name == option;
		if (!known) {
			*error = "unknown option '" + EscapedBytes(arg) + "' (try --help)";
			return false;
		}
		if (!hasValue) {
			if (i + 1 >= argc) {
				*error = "option " + name + " needs a value";
				return false;
			}
			value = argv[++i];
		}
		auto bad = [&](const char* what) {
			*error = "bad value '" + EscapedBytes(value) + "' for " + name + ": "
				+ what;
			return false;
		};

		if (name == "--add-on") {
			if (value.empty())
				return bad("empty path");
			addOns.push_back(value);
		} else if (name == "--settings") {
			if (value.empty())
				return bad("empty path");
			settings = value;
		} else if (name == "--buffer") {
			if (!ParseInt(value.c_str(), 64, 65536, &bufferFrames))
				return bad("expected frames from 64 to 65536");
		} else if (name == "--seconds") {
			if (!ParseFloat(value.c_str(), &seconds) || seconds < 0
				|| seconds > 1e7) {
				return bad("expected a number of seconds >= 0");
			}
		} else if (name == "--screen") {
			if (!ParsePair(value.c_str(), 'x', 16, 8192, &screenWidth,
					&screenHeight)) {
				return bad("expected WIDTHxHEIGHT, each 16 to 8192");
			}
		} else if (name == "--scale") {
			if (!ParseInt(value.c_str(), 1, 4, &scale))
				return bad("expected a whole number from 1 to 4");
		} else if (name == "--pointer") {
			int32 x, y;
			if (!ParsePair(value.c_str(), ',', -100000, 100000, &x, &y))
				return bad("expected X,Y");
			pointerSet = true;
			pointerX = x;
			pointerY = y;
		} else if (name == "--script") {
			if (value.empty())
				return bad("empty path");
			script = value;
		} else if (name == "--screenshot") {
			if (value.empty())
				return bad("empty path");
			screenshot = value;
		} else if (name == "--record") {
			if (value.empty())
				return bad("empty path");
			// Found out here, not after the whole run has played for nothing.
			struct stat st;
			if (stat(value.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
				return bad("is a folder");
			record = value;
		} else if (name == "--levels") {
			if (value != "adaptive" && value != "fixed")
				return bad("expected adaptive or fixed");
			adaptiveLevels = value == "adaptive";
		} else if (name == "--pointer-source") {
			if (!BPrivate::PointerChoice::IsName(value))
				return bad("expected x11, kwin, gnome, hyprland or none");
			pointerSource = value;
		} else if (name == "--source") {
			if (value.empty())
				return bad("empty source name");
			source = value;
			listen = true;
		}
	}
	if (listen && !files.empty()) {
		*error = "files cannot be played while listening (--listen, --source)";
		return false;
	}
	return true;
}
