#ifndef _KITS_KEY_STROKE_H
#define _KITS_KEY_STROKE_H

#include <SupportDefs.h>

#include <string>

class BMessage;

namespace BPrivate {

// One key typed with its modifiers, as the window's key messages carry it.
struct KeyStroke {
	std::string		bytes;			// what it types, UTF-8
	int32			key = 0;		// the raw key code, 0 when not known
	uint32			modifiers = 0;

	// "SPACE", "RIGHT", "PLUS", "N", "+", with "CTRL+", "SHIFT+", "ALT+" in
	// front, in any case. False for a name that names no key.
	static	bool			Parse(const std::string& name, KeyStroke* stroke);

	// B_KEY_DOWN or B_KEY_UP with "when", "modifiers", "key", "raw_char",
	// "byte" and "bytes".
			void			Fill(BMessage* message, uint32 what) const;
};

}	// namespace BPrivate

#endif
