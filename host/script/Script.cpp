/*
 * Turns the text of a timed script into events sorted by time. Load reads the file and hands its
 * text to Parse, which cuts each line into words; ParseLine then checks the time and ParseCommand
 * the arguments. The first fault ends the parse, and its message, starting with file name and line
 * number, goes back through error. Nothing is carried out here: the events are just kept for
 * whoever asks for them.
 */
#include "script/Script.h"

#include "shared/InputFile.h"
#include <KeyStroke.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>


static bool
ParseNumber(const std::string& word, double* value)
{
	if (word.empty())
		return false;
	// strtod tells of overflow through errno but never clears it, so an older error would condemn
	// a good number.
	errno = 0;
	char* end = NULL;
	double parsed = strtod(word.c_str(), &end);
	// "1.5s" stops strtod at the s and is refused. "inf" and "nan" are numbers to strtod, so
	// isfinite has to turn them away.
	if (errno != 0 || end == word.c_str() || *end != '\0'
		|| !std::isfinite(parsed)) {
		return false;
	}
	*value = parsed;
	return true;
}


// The word at fault, quoted, after the line's place.
static bool
Bad(const std::string& where, const std::string& word, const char* what,
	std::string* error)
{
	*error = where + what + " '" + EscapedBytes(word) + "'";
	return false;
}


// A line's words, its comment left out.
static std::vector<std::string>
WordsOf(std::string line)
{
	// The comment goes before the words are split, and nothing quotes a '#' or a space: a path in
	// a script can hold neither.
	size_t hash = line.find('#');
	if (hash != std::string::npos)
		line.erase(hash);
	std::istringstream wordStream(line);
	std::vector<std::string> words;
	std::string word;
	while (wordStream >> word)
		words.push_back(word);
	return words;
}


// The command's kind and arguments; expected: how many words it takes,
// counting the time, so that more are refused.
static bool
ParseCommand(const std::vector<std::string>& words, const std::string& where,
	ScriptEvent* event, size_t* expected, std::string* error)
{
	const std::string& command = words[1];
	if (command == "pointer" || command == "click" || command == "press"
		|| command == "release") {
		event->kind = command == "pointer" ? ScriptEvent::kPointer
			: command == "click"           ? ScriptEvent::kClick
			: command == "press"           ? ScriptEvent::kPress
										   : ScriptEvent::kRelease;
		// The time and the command count as words too, so X and Y are words 2 and 3.
		if (words.size() < 4) {
			*error = where + "'" + command + "' needs X and Y";
			return false;
		}
		double x, y;
		if (!ParseNumber(words[2], &x) || std::fabs(x) > 1e6)
			return Bad(where, words[2], "bad word", error);
		if (!ParseNumber(words[3], &y) || std::fabs(y) > 1e6)
			return Bad(where, words[3], "bad word", error);
		event->x = (float)x;
		event->y = (float)y;
		*expected = 4;
	} else if (command == "screenshot") {
		if (words.size() < 3) {
			*error = where + "'screenshot' needs a file name";
			return false;
		}
		// The path is handed on as a C string: a NUL would cut it.
		if (words[2].find('\0') != std::string::npos)
			return Bad(where, words[2], "bad file name", error);
		event->kind = ScriptEvent::kScreenshot;
		event->path = words[2];
		*expected = 3;
	} else if (command == "key" || command == "drop") {
		if (words.size() < 3) {
			*error = where + "'" + command + "' needs "
				+ (command == "key" ? "a key name" : "a path");
			return false;
		}
		event->kind = command == "key" ? ScriptEvent::kKey : ScriptEvent::kDrop;
		// A key's name travels in path as well; kind tells which of the two it is.
		event->path = words[2];
		if (event->kind == ScriptEvent::kDrop
			&& event->path.find('\0') != std::string::npos)
			return Bad(where, event->path, "bad file name", error);
		// The stroke is parsed just to refuse an unknown name while the line number is at hand.
		// The event keeps the name, not the stroke.
		BPrivate::KeyStroke stroke;
		if (event->kind == ScriptEvent::kKey
			&& !BPrivate::KeyStroke::Parse(event->path, &stroke))
			return Bad(where, event->path, "unknown key", error);
		*expected = 3;
	} else if (command == "quit") {
		event->kind = ScriptEvent::kQuit;
		*expected = 2;
	} else
		return Bad(where, command, "bad word", error);
	return true;
}


// One line's words, "TIME COMMAND ARGUMENTS...", as an event.
static bool
ParseLine(const std::vector<std::string>& words, const std::string& where,
	ScriptEvent* event, std::string* error)
{
	double seconds;
	// The upper limit keeps the microseconds well inside 64 bits: 1e9 seconds are 1e15.
	if (!ParseNumber(words[0], &seconds) || seconds < 0 || seconds > 1e9)
		return Bad(where, words[0], "bad time", error);
	if (words.size() < 2) {
		*error = where + "missing command after the time";
		return false;
	}
	// Rounded, since a product just under a whole microsecond would lose one if cut off. "1.5"
	// becomes 1500000.
	event->time = (bigtime_t)std::llround(seconds * 1e6);
	event->x = event->y = 0;
	size_t expected = 0;
	if (!ParseCommand(words, where, event, &expected, error))
		return false;
	// words[expected] is the first word too many: "2 quit now" has three where quit takes two, so
	// "now" is named.
	if (words.size() > expected)
		return Bad(where, words[expected], "bad word", error);
	return true;
}


bool
Script::Load(const char* path, std::string* error)
{
	std::string text;
	if (!ReadInputFile(path, "script", kMaxScriptBytes, &text, error))
		return false;
	return Parse(text, path, error);
}


bool
Script::Parse(const std::string& text, const char* name, std::string* error)
{
	// A failed parse leaves the events of the lines before the fault, unsorted; the list is
	// complete and in order after true alone.
	fEvents.clear();
	std::istringstream lines(text);
	std::string line;
	int32 number = 0;
	while (std::getline(lines, line)) {
		// Empty and comment lines count as well, so that the number in a message is the one an
		// editor shows.
		number++;
		std::vector<std::string> words = WordsOf(line);
		if (words.empty())
			continue;
		std::string where = EscapedBytes(name) + ":" + std::to_string(number)
			+ ": ";
		ScriptEvent event;
		if (!ParseLine(words, where, &event, error))
			return false;
		event.line = number;
		fEvents.push_back(event);
	}

	// Lines may come in any order of time. The sort must be stable: a press and a release at the
	// same time have to stay in the order they were written.
	std::stable_sort(fEvents.begin(), fEvents.end(),
		[](const ScriptEvent& a, const ScriptEvent& b) {
			return a.time < b.time;
		});
	return true;
}
