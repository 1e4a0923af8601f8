#include "KeyStroke.h"

#include <AppDefs.h>
#include <KeyDefs.h>
#include <Message.h>
#include <OS.h>

#include <cctype>
#include <cstring>

namespace BPrivate {

namespace {

struct NamedKey {
	const char*	name;
	char		byte;
};

const NamedKey kNamedKeys[] = {
	{"SPACE", B_SPACE},
	{"RETURN", B_RETURN},
	{"ENTER", B_ENTER},
	{"TAB", B_TAB},
	{"ESCAPE", B_ESCAPE},
	{"ESC", B_ESCAPE},
	{"BACKSPACE", B_BACKSPACE},
	{"DELETE", B_DELETE},
	{"INSERT", B_INSERT},
	{"HOME", B_HOME},
	{"END", B_END},
	{"PAGEUP", B_PAGE_UP},
	{"PAGEDOWN", B_PAGE_DOWN},
	{"LEFT", B_LEFT_ARROW},
	{"RIGHT", B_RIGHT_ARROW},
	{"UP", B_UP_ARROW},
	{"DOWN", B_DOWN_ARROW},
	{"PLUS", '+'},
	{"MINUS", '-'},
};

struct NamedModifier {
	const char*	name;
	uint32		bits;
};

const NamedModifier kNamedModifiers[] = {
	{"CTRL", B_COMMAND_KEY | B_LEFT_COMMAND_KEY},
	{"COMMAND", B_COMMAND_KEY | B_LEFT_COMMAND_KEY},
	{"SHIFT", B_SHIFT_KEY | B_LEFT_SHIFT_KEY},
	{"ALT", B_OPTION_KEY | B_LEFT_OPTION_KEY},
	{"OPTION", B_OPTION_KEY | B_LEFT_OPTION_KEY},
};

std::string
Upper(const std::string& text)
{
	std::string upper(text);
	for (char& c : upper)
		c = (char)toupper((unsigned char)c);
	return upper;
}

}	// namespace


bool
KeyStroke::Parse(const std::string& name, KeyStroke* stroke)
{
	KeyStroke parsed;
	std::string rest = name;
	// "+" alone, or at the end of "CTRL++", is the key itself.
	for (;;) {
		size_t plus = rest.find('+');
		if (plus == std::string::npos || plus + 1 >= rest.size())
			break;
		std::string modifier = Upper(rest.substr(0, plus));
		bool known = false;
		for (const NamedModifier& named : kNamedModifiers) {
			if (modifier == named.name) {
				parsed.modifiers |= named.bits;
				known = true;
			}
		}
		if (!known)
			return false;
		rest.erase(0, plus + 1);
	}
	if (rest.empty())
		return false;

	std::string upper = Upper(rest);
	char byte = 0;
	for (const NamedKey& named : kNamedKeys) {
		if (upper == named.name)
			byte = named.byte;
	}
	if (byte == 0) {
		if (rest.size() != 1 || !isgraph((unsigned char)rest[0]))
			return false;
		byte = rest[0];
		if (isalpha((unsigned char)byte)) {
			byte = (parsed.modifiers & B_SHIFT_KEY) != 0
				? (char)toupper((unsigned char)byte)
				: (char)tolower((unsigned char)byte);
		}
	}
	parsed.bytes.assign(1, byte);
	*stroke = parsed;
	return true;
}


void
KeyStroke::Fill(BMessage* message, uint32 what) const
{
	message->what = what;
	message->AddInt64("when", system_time());
	message->AddInt32("modifiers", (int32)modifiers);
	message->AddInt32("key", key);
	unsigned char first = bytes.empty() ? 0 : (unsigned char)bytes[0];
	message->AddInt32("raw_char", first < 0x80 ? tolower(first) : first);
	for (char byte : bytes)
		message->AddInt8("byte", (int8)byte);
	message->AddString("bytes", bytes.c_str());
}

}	// namespace BPrivate
