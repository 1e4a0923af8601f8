/*
 * Turns the command line into the fields of an Options object and builds the --help text from the
 * same table. Parse walks argv, looks each option up by name, and either sets a bool through the
 * row's member pointer or hands the value to the row's action. An action stores the value or
 * returns a bare reason, to which Parse adds the option's name and the value. Words that are not
 * options collect in files, and the clash between files and listening is judged once the whole
 * line is read.
 */
#include "commandline/Options.h"

#include "shared/InputFile.h"

#include <PointerChoice.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>


// Writes *value only on success, so an action can pass an option's field directly and a refused
// value leaves it as it was.
static bool
ParseInt(const char* text, long low, long high, int32* value)
{
	// strtol sets errno on overflow but does not clear it on success; an old error left there
	// would refuse a good number.
	errno = 0;
	char* end = NULL;
	long parsed = strtol(text, &end, 10);
	// No digits leave end at text, and trailing characters leave it short of the NUL, so "" and
	// "12x" both fail. The range is checked while the number is still a long, before it is
	// narrowed to int32.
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
	// strtod reads "inf" and "nan" as valid numbers without an error, so they have to be refused
	// separately.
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
	// Splits at the first separator: "640x400" gives "640" and "400", while "640x400x2" leaves
	// "400x2", which ParseInt refuses.
	std::string first(text, split - text);
	// The first part is stored before the second is read, so *a may have changed even when this
	// returns false.
	return ParseInt(first.c_str(), low, high, a)
		&& ParseInt(split + 1, low, high, b);
}


namespace {

// What a valued option does with its value: NULL when taken, else what was
// wrong with it.
typedef const char* (*ValueAction)(Options& options, const std::string& value);

// One row of the command line: parsing, --help and the valued-option list
// all come from here, so an option is written once.
struct OptionRow {
	const char*		name;
	// Parse tells the two kinds of row apart by this field alone: with NULL it uses flag,
	// otherwise it calls take, so the matching one must be set.
	const char*		value;		// the placeholder in --help; NULL: a flag
	const char*		help;		// lines after the first are indented
	bool Options::*	flag;		// set by a flag
	ValueAction		take;		// run with a valued option's value
	const char*		alias = NULL;	// a short spelling, not in --help
};


const char*
TakePath(std::string* target, const std::string& value)
{
	if (value.empty())
		return "empty path";
	*target = value;
	return NULL;
}


const OptionRow kOptions[] = {
	{"--add-on", "PATH",
		"load this add-on (repeatable) instead of add-ons/;\n"
		"none: no add-on at all (./none for a file of that name)",
		NULL,
		[](Options& o, const std::string& value) -> const char* {
			if (value.empty())
				return "empty path";
			// "none" is refused once a path has been stored, and a path is refused once "none" was
			// given, whichever comes first. Giving "none" twice passes.
			if (value == "none" ? !o.addOns.empty() : o.noAddOns)
				return "none cannot be given with add-ons";
			if (value == "none")
				o.noAddOns = true;
			else
				o.addOns.push_back(value);
			return NULL;
		}},
	{"--settings", "DIR", "preference folder (default $XDG_CONFIG_HOME/orphix)",
		NULL,
		[](Options& o, const std::string& value) {
			return TakePath(&o.settings, value);
		}},
	{"--buffer", "FRAMES", "frames per audio buffer, 64-65536 (default 1024)",
		NULL,
		[](Options& o, const std::string& value) -> const char* {
			if (!ParseInt(value.c_str(), 64, 65536, &o.bufferFrames))
				return "expected frames from 64 to 65536";
			return NULL;
		}},
	{"--seconds", "S", "stop after S seconds of audio", NULL,
		[](Options& o, const std::string& value) -> const char* {
			if (!ParseFloat(value.c_str(), &o.seconds) || o.seconds < 0
				|| o.seconds > 1e7) {
				return "expected a number of seconds >= 0";
			}
			return NULL;
		}},
	{"--headless", NULL,
		"virtual screen and clock, as fast as it goes (the\n"
		"default without a display for --script, --record\n"
		"and --screenshot; else songs play in real time)",
		&Options::headless, NULL},
	{"--mute", NULL, "on the desktop: play silently, paced by the clock",
		&Options::mute, NULL},
	{"--screen", "WxH", "virtual screen size (default 640x400)", NULL,
		[](Options& o, const std::string& value) -> const char* {
			if (!ParsePair(value.c_str(), 'x', 16, 8192, &o.screenWidth,
					&o.screenHeight)) {
				return "expected WIDTHxHEIGHT, each 16 to 8192";
			}
			return NULL;
		}},
	{"--scale", "N",
		"show every pixel N times larger, 1-4 (default:\n"
		"the desktop's scale; pictures of the screen 1)",
		NULL,
		[](Options& o, const std::string& value) -> const char* {
			if (!ParseInt(value.c_str(), 1, 4, &o.scale))
				return "expected a whole number from 1 to 4";
			return NULL;
		}},
	{"--pointer", "X,Y", "where the pointer starts", NULL,
		[](Options& o, const std::string& value) -> const char* {
			// Read into locals, so that "5,z" leaves the stored pointer position untouched
			// although ParsePair has already written x.
			int32 x, y;
			if (!ParsePair(value.c_str(), ',', -100000, 100000, &x, &y))
				return "expected X,Y";
			o.pointerSet = true;
			o.pointerX = x;
			o.pointerY = y;
			return NULL;
		}},
	{"--script", "FILE", "timed pointer actions, keys, drops, screenshots",
		NULL,
		[](Options& o, const std::string& value) {
			return TakePath(&o.script, value);
		}},
	{"--screenshot", "PATH", "PNG of the screen when playback ends", NULL,
		[](Options& o, const std::string& value) {
			return TakePath(&o.screenshot, value);
		}},
	{"--record", "PATH", "animated GIF of the screen, 25 frames per second",
		NULL,
		[](Options& o, const std::string& value) -> const char* {
			if (value.empty())
				return "empty path";
			// Found out here, not after the whole run has played for nothing.
			struct stat st;
			// A failing stat is accepted, since the file to record into need not exist yet.
			if (stat(value.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
				return "is a folder";
			o.record = value;
			return NULL;
		}},
	{"--levels", "MODE", "spectrum levels: adaptive (default) or fixed", NULL,
		[](Options& o, const std::string& value) -> const char* {
			if (value != "adaptive" && value != "fixed")
				return "expected adaptive or fixed";
			o.adaptiveLevels = value == "adaptive";
			return NULL;
		}},
	{"--list", NULL, "list the add-ons and exit", &Options::list, NULL},
	{"--version", NULL, "the player's version", &Options::version, NULL},
	{"--diagnose", NULL, "tell what the desktop gives the player, and exit",
		&Options::diagnose, NULL},
	{"--pointer-source", "S",
		"where the pointer's position comes from: x11,\n"
		"kwin, gnome, hyprland or none (default: chosen\n"
		"for the desktop)",
		NULL,
		[](Options& o, const std::string& value) -> const char* {
			if (!BPrivate::PointerChoice::IsName(value))
				return "expected x11, kwin, gnome, hyprland or none";
			o.pointerSource = value;
			return NULL;
		}},
	{"--listen", NULL, "show what the desktop plays instead of files",
		&Options::listen, NULL},
	{"--source", "NAME", "listen to this sound source (see --sources)", NULL,
		[](Options& o, const std::string& value) -> const char* {
			if (value.empty())
				return "empty source name";
			o.source = value;
			// A named source implies listening, so the check for files at the end of Parse covers
			// --source too.
			o.listen = true;
			return NULL;
		}},
	{"--sources", NULL, "list the sound sources and exit", &Options::sources,
		NULL},
	{"--tray", NULL,
		"start with the window hidden, as the panel's\n"
		"tray icon (with --listen: no window at all)",
		&Options::tray, NULL},
	{"--play", NULL,
		"with a player running: play the files now rather\n"
		"than add them to its list",
		&Options::play, NULL},
	{"--new-instance", NULL,
		"play here even when a player is running (which\n"
		"otherwise takes the files and this one ends)",
		&Options::newInstance, NULL},
	{"--help", NULL, "this text", &Options::help, NULL, "-h"},
};


// Where the help column starts, past "  --pointer-source S ".
const size_t kHelpColumn = 21;


const OptionRow*
FindOption(const std::string& name)
{
	// Names must match exactly: a shortened "--head" finds no row.
	for (const OptionRow& row : kOptions) {
		if (name == row.name || (row.alias != NULL && name == row.alias))
			return &row;
	}
	return NULL;
}


std::string
BuildUsage()
{
	std::string text =
		"usage: orphix [options] [FILE...]\n"
		"       orphix --listen [options]\n"
		"Plays the files (or the built-in demo) through every visual add-on.\n"
		"A FILE may be a folder (searched for audio files) or a .m3u, .m3u8\n"
		"or .pls playlist.\n"
		"\n";
	for (const OptionRow& row : kOptions) {
		// "  --mute" is 8 characters and is padded with 13 spaces to reach column 21.
		std::string left = std::string("  ") + row.name;
		if (row.value != NULL)
			left = left + " " + row.value;
		// A left side too wide for the column still gets one space.
		left.resize(std::max(left.size() + 1, kHelpColumn), ' ');
		text += left;
		// Copied a character at a time so that each line break in the help is followed by the
		// indent that puts the next line under the column.
		for (const char* help = row.help; *help != '\0'; help++) {
			text += *help;
			if (*help == '\n')
				text.append(kHelpColumn, ' ');
		}
		text += '\n';
	}
	text += "\nExit status: 0 done, 1 run-time failure, 2 bad usage.\n";
	return text;
}

}	// namespace


const char*
Options::Usage()
{
	// Built on the first call and kept until the program ends, so the returned pointer stays valid
	// for callers.
	static const std::string sUsage = BuildUsage();
	return sUsage.c_str();
}


// Stops at the first mistake and sets *error. Options read before it are already stored, so after
// false the object holds only part of the line.
bool
Options::Parse(int argc, char** argv, std::string* error)
{
	bool endOfOptions = false;
	for (int i = 1; i < argc; i++) {
		std::string arg = argv[i];
		// A lone "-" and an empty word count as files. After "--" so does everything else, which
		// lets a file be named "--mute".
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
		// Only the first '=' splits, so "--settings=a=b" has the value "a=b". Words with a single
		// dash are looked up whole, which makes "-h=1" an unknown option.
		if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
			name = arg.substr(0, equals);
			value = arg.substr(equals + 1);
			// Kept apart from the value because "--settings=" has an empty one: the action must
			// refuse it rather than the next word being taken.
			hasValue = true;
		}

		const OptionRow* row = FindOption(name);
		if (row == NULL) {
			*error = "unknown option '" + EscapedBytes(arg) + "' (try --help)";
			return false;
		}
		if (row->value == NULL) {
			if (hasValue) {
				*error = "option " + name + " takes no value";
				return false;
			}
			this->*row->flag = true;
			continue;
		}
		if (!hasValue) {
			if (i + 1 >= argc) {
				*error = "option " + name + " needs a value";
				return false;
			}
			// The next word is taken whatever it looks like, so "--pointer -5,10" works. Advancing
			// i keeps it from being read again as an option or a file.
			value = argv[++i];
		}
		if (const char* what = row->take(*this, value)) {
			*error = "bad value '" + EscapedBytes(value) + "' for " + name
				+ ": " + what;
			return false;
		}
	}
	// Checked after the loop because files and --listen may come in either order.
	if (listen && !files.empty()) {
		*error = "files cannot be played while listening (--listen, --source)";
		return false;
	}
	return true;
}
