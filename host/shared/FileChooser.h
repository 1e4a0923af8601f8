#ifndef FILE_CHOOSER_H
#define FILE_CHOOSER_H

#include <string>

class BMessage;
class BMessenger;

// A way of the desktop's own to let the user choose music, asked without
// waiting for the answer.
class FileChooser {
public:
	enum Purpose {
		kFiles,		// songs and playlists, several at once
		kFolder
	};

	virtual					~FileChooser() {}

	// parentWindow is as the desktop names windows ("x11:1e00004"), or
	// empty. What the user chooses goes to target as a copy of chosen with
	// an entry_ref under "refs" for each; when nothing answers for the
	// desktop, a copy of unavailable goes instead. A cancel sends nothing.
	virtual	void			Choose(Purpose purpose,
								const std::string& parentWindow,
								const BMessenger& target,
								const BMessage& chosen,
								const BMessage& unavailable) = 0;
};

#endif
