#ifndef _FILE_PANEL_H
#define _FILE_PANEL_H

#include <Entry.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

#include <sys/stat.h>

class BDirectory;
class BMessage;
class BMessenger;
class BNode;
class BWindow;

namespace BPrivate {
class FilePanelWindow;
}	// namespace BPrivate

enum file_panel_mode {
	B_OPEN_PANEL,
	B_SAVE_PANEL
};

enum file_panel_button {
	B_CANCEL_BUTTON,
	B_DEFAULT_BUTTON
};

// Says which entries a panel lists; folders it leaves out cannot be
// entered either.
class BRefFilter {
public:
	virtual					~BRefFilter() {}
	virtual	bool			Filter(const entry_ref* ref, BNode* node,
								struct stat* stat, const char* mimeType) = 0;
};

// A window in which the user picks entries of one folder after another.
// What is chosen goes to the target as the panel's message (B_REFS_RECEIVED
// unless another is set) with an entry_ref for each under "refs"; a panel
// closed without a choice sends B_CANCEL with "old_what". Only the open
// mode is offered.
class BFilePanel {
public:
							BFilePanel(file_panel_mode mode = B_OPEN_PANEL,
								BMessenger* target = NULL,
								const entry_ref* directory = NULL,
								uint32 nodeFlavors = 0,
								bool allowMultipleSelection = true,
								BMessage* message = NULL,
								BRefFilter* filter = NULL,
								bool modal = false,
								bool hideWhenDone = true);
	virtual					~BFilePanel();

			void			Show();
			void			Hide();
			bool			IsShowing() const;

			BWindow*		Window() const;
			BMessenger		Messenger() const;
			file_panel_mode	PanelMode() const;

			void			SetTarget(BMessenger target);
	// A copy of message is kept; NULL goes back to B_REFS_RECEIVED.
			void			SetMessage(BMessage* message);
			void			SetRefFilter(BRefFilter* filter);
			BRefFilter*		RefFilter() const;
			void			SetButtonLabel(file_panel_button button,
								const char* label);
			void			SetHideWhenDone(bool hideWhenDone);
			bool			HidesWhenDone() const;

			void			SetPanelDirectory(const BEntry* entry);
			void			SetPanelDirectory(const BDirectory* directory);
			void			SetPanelDirectory(const entry_ref* ref);
			void			SetPanelDirectory(const char* path);
			void			GetPanelDirectory(entry_ref* ref) const;

	// Lists the folder again.
			void			Refresh();
	// The entries selected now, one at a time.
			void			Rewind();
			status_t		GetNextSelectedRef(entry_ref* ref);

	virtual	void			WasHidden();
	virtual	void			SelectionChanged();

private:
	friend class BPrivate::FilePanelWindow;

							BFilePanel(const BFilePanel&) = delete;
			BFilePanel&		operator=(const BFilePanel&) = delete;

			BPrivate::FilePanelWindow* fWindow;
			file_panel_mode	fMode;
			int32			fSelectedIndex;
};

#endif
