#ifndef FLITSCOPE_MESSAGES_H
#define FLITSCOPE_MESSAGES_H

#include <SupportDefs.h>

// What the settings panel sends to the analyzer view.
enum {
	// "palette" (string): a palette name; without it, the built-in palette.
	kMsgSetPalette = 'SetC',
	// "be:value" (int32), as the check box adds it: non-zero turns the tip on.
	kMsgSetToolTip = 'SetT'
};

#endif
