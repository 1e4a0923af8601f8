#ifndef MUSIC_CHOOSER_H
#define MUSIC_CHOOSER_H

#include "shared/FileChooser.h"
#include "shared/PlaybackCommand.h"

#include <SupportDefs.h>

#include <memory>

class BFilePanel;
class BMessage;
class BRefFilter;
class BWindow;

// What File/Open… and File/Add Folder… show: the desktop's own chooser
// where there is one, else the kits' file panel. Lives in the window and
// runs under its lock; the answers come to the window as messages.
class MusicChooser {
public:
	enum {
		kMsgFilesChosen = 'OFch',	// "refs"
		kMsgFolderChosen = 'ODch',	// "refs"
		kMsgNoDesktopChooser = 'ONoC'	// "purpose" (int32)
	};

	explicit				MusicChooser(BWindow* window);
							~MusicChooser();

	// Null for none; the chooser outlives the window.
			void			SetDesktopChooser(FileChooser* chooser)
								{ fDesktop = chooser; }

			void			Ask(FileChooser::Purpose purpose);
	// For one of the messages above: true with the command to carry out
	// when it brings music; a message it does not know is left alone.
			bool			Take(const BMessage* message,
								PlaybackCommand* command);
	static	bool			Handles(uint32 what);

private:
			void			_ShowPanel(FileChooser::Purpose purpose);

			BWindow*		fWindow;
			FileChooser*	fDesktop;
			// Once the desktop said it has none, the panel comes at once.
			bool			fDesktopMissing;
			std::unique_ptr<BRefFilter> fFilter;
			std::unique_ptr<BFilePanel> fFilesPanel;
			std::unique_ptr<BFilePanel> fFolderPanel;
};

#endif
