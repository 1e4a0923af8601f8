#ifndef _FILE_PANEL_WINDOW_H
#define _FILE_PANEL_WINDOW_H

#include <FilePanel.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>

#include <string>
#include <vector>

class BButton;

namespace BPrivate {

class PanelEntryList;
class PanelPathLine;

// The window of a BFilePanel: the folder's path, its entries, Cancel and
// the default button. Everything it does runs on its own thread under its
// lock; the panel locks it to change it from others.
class FilePanelWindow : public BWindow {
public:
							FilePanelWindow(BFilePanel* panel,
								uint32 nodeFlavors, bool multiple);

	virtual	void			MessageReceived(BMessage* message);
	virtual	bool			QuitRequested();
	virtual	void			Show();

			void			SetTarget(const BMessenger& target)
								{ fTarget = target; }
			BMessenger		Target() const { return fTarget; }
			void			SetMessage(const BMessage* message);
			void			SetRefFilter(BRefFilter* filter);
			BRefFilter*		RefFilter() const { return fFilter; }
			void			SetButtonLabel(file_panel_button button,
								const char* label);
			void			SetHideWhenDone(bool hide) { fHideWhenDone = hide; }
			bool			HidesWhenDone() const { return fHideWhenDone; }

	// False when path is no folder that can be listed; the panel stays
	// where it was.
			bool			SetDirectory(const std::string& path);
	const	std::string&	Directory() const { return fDirectory; }
			void			Refresh();
	// Full paths of the selected entries, in the list's order.
			std::vector<std::string> SelectedPaths() const;

private:
			bool			_List(const std::string& path);
			void			_Opened(bool fromButton);
			void			_GoUp();
			void			_Choose(const std::vector<std::string>& paths);
			void			_Cancel();
			void			_Done();
			bool			_Wants(bool folder) const;

			BFilePanel*		fPanel;
			uint32			fFlavors;
			BMessenger		fTarget;
			BMessage		fMessage;
			BRefFilter*		fFilter;
			bool			fHideWhenDone;
			std::string		fDirectory;
			PanelPathLine*	fPathLine;
			PanelEntryList*	fList;
			BButton*		fDefaultButton;
			BButton*		fCancelButton;
			BButton*		fParentButton;
};

}	// namespace BPrivate

#endif
