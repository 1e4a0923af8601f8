#ifndef TRAYWAVE_MESSAGES_H
#define TRAYWAVE_MESSAGES_H

#include <SupportDefs.h>

// What the palettes submenu's items send. Nothing in the add-on handles
// either: a choice is read back from the submenu's mark instead.
enum {
	kMsgSetPalette = 'SetC',
	kMsgMenuCommand = 'plop'
};

#endif
