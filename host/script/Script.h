#ifndef SCRIPT_H
#define SCRIPT_H

#include <SupportDefs.h>

#include <string>
#include <vector>

// Timed pointer actions, keys, drops and screenshots of a headless run,
// one a line: "TIME pointer|click|press|release X Y", "TIME key NAME"
// (SPACE, CTRL+Q, RIGHT, N, PLUS ...), "TIME drop PATH" (onto the main
// window), "TIME screenshot PATH", "TIME quit"; '#' to the end of a line
// is a comment.
struct ScriptEvent {
	enum Kind { kPointer, kClick, kPress, kRelease, kScreenshot, kQuit, kKey,
		kDrop };

	bigtime_t		time;		// microseconds of audio
	Kind			kind;
	float			x;
	float			y;
	std::string		path;		// or the key's name
	int32			line;
};

class Script {
public:
	// A script is typed by hand; anything past this is not one.
	static	constexpr size_t kMaxScriptBytes = 4 * 1024 * 1024;

	// False with a message "FILE:LINE: ..." on failure.
			bool			Load(const char* path, std::string* error);
			bool			Parse(const std::string& text, const char* name,
								std::string* error);

	// Sorted by time; events of the same time keep the file's order.
	const	std::vector<ScriptEvent>& Events() const { return fEvents; }

private:
			std::vector<ScriptEvent> fEvents;
};

#endif
