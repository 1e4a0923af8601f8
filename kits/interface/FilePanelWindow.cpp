/*
 * Shows one folder at a time and sends the chosen entries, or a cancel, to the target. _List is
 * the single place where the folder changes: it reads the entries, fills the list and path line
 * and tells the panel. Buttons and list send messages to MessageReceived, which leads to _Opened,
 * _GoUp or _Cancel; _Opened either enters a folder through _List or ends in _Choose. The window
 * hides rather than closes, so it can be shown again.
 */
#include "FilePanelWindow.h"

#include "PanelEntryList.h"
#include "PanelPathLine.h"

#include <AppDefs.h>
#include <Button.h>
#include <Directory.h>
#include <Entry.h>
#include <InterfaceDefs.h>
#include <NaturalOrder.h>
#include <Path.h>
#include <ScrollBar.h>
#include <ScrollView.h>

#include <algorithm>
#include <string.h>
#include <sys/stat.h>

namespace BPrivate {

enum {
	kMsgDefaultButton = '_FPd',
	kMsgCancelButton = '_FPx',
	kMsgParentButton = '_FPu'
};

static const float kMargin = 8;
static const float kButtonWidth = 80;
static const float kButtonHeight = 24;
static const float kLineHeight = 24;


static std::string
join(const std::string& folder, const std::string& name)
{
	// The root already ends in a slash: "/" and "a" give "/a", "/home" and "a" give "/home/a".
	return folder == "/" ? "/" + name : folder + "/" + name;
}


FilePanelWindow::FilePanelWindow(BFilePanel* panel, uint32 nodeFlavors,
	bool multiple)
	:
	BWindow(BRect(100, 100, 519, 419), "Open", B_TITLED_WINDOW, 0),
	fPanel(panel),
	fFlavors(nodeFlavors != 0 ? nodeFlavors : (uint32)B_FILE_NODE),
	fMessage(B_REFS_RECEIVED),
	fFilter(NULL),
	fHideWhenDone(true)
{
	SetSizeLimits(260, 32768, 180, 32768);
	BView* back = new BView(Bounds(), "panel", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(back);
	BRect bounds = Bounds();

	// Frames are worked out from the starting bounds, 0 to 419 across and 0 to 319 down; the
	// resizing modes keep them in place afterwards. This button spans 331 to 411 and rows 4 to 27.
	BRect parentFrame(bounds.right - kMargin - kButtonWidth, kMargin / 2,
		bounds.right - kMargin, kMargin / 2 + kButtonHeight - 1);
	fParentButton = new BButton(parentFrame, "parent", "Up",
		new BMessage(kMsgParentButton), B_FOLLOW_RIGHT | B_FOLLOW_TOP);
	back->AddChild(fParentButton);
	fPathLine = new PanelPathLine(BRect(kMargin, kMargin / 2,
									  parentFrame.left - kMargin,
									  kMargin / 2 + kLineHeight - 1),
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	back->AddChild(fPathLine);

	// The list and its bar, framed, fill what the lines above and below
	// leave.
	BRect listFrame(kMargin + 2, kMargin + kLineHeight + 2,
		bounds.right - kMargin - 2 - B_V_SCROLL_BAR_WIDTH,
		bounds.bottom - 2 * kMargin - kButtonHeight - 2);
	fList = new PanelEntryList(listFrame, multiple);
	back->AddChild(
		new BScrollView("scroll", fList, B_FOLLOW_ALL_SIDES, 0, false, true));

	BRect defaultFrame(bounds.right - kMargin - kButtonWidth,
		bounds.bottom - kMargin - kButtonHeight + 1, bounds.right - kMargin,
		bounds.bottom - kMargin);
	fDefaultButton = new BButton(defaultFrame, "default", "Open",
		new BMessage(kMsgDefaultButton), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	fDefaultButton->MakeDefault(true);
	back->AddChild(fDefaultButton);
	// One button width and one margin to the left: 331 - 88 gives 243 to 323.
	BRect cancelFrame = defaultFrame.OffsetByCopy(-kButtonWidth - kMargin, 0);
	fCancelButton = new BButton(cancelFrame, "cancel", "Cancel",
		new BMessage(kMsgCancelButton), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	back->AddChild(fCancelButton);
	fList->MakeFocus(true);
}


void
FilePanelWindow::SetMessage(const BMessage* message)
{
	// Kept as a copy, so the caller's message may go. NULL brings back the plain B_REFS_RECEIVED.
	fMessage = message != NULL ? *message : BMessage(B_REFS_RECEIVED);
}


void
FilePanelWindow::SetRefFilter(BRefFilter* filter)
{
	// Kept as a pointer and called at each listing, so the filter must live as long as it is set
	// here. The refresh applies it to the folder now shown; before the first folder it does
	// nothing.
	fFilter = filter;
	Refresh();
}


void
FilePanelWindow::SetButtonLabel(file_panel_button button, const char* label)
{
	(button == B_CANCEL_BUTTON ? fCancelButton : fDefaultButton)
		->SetLabel(label);
}


bool
FilePanelWindow::SetDirectory(const std::string& path)
{
	BPath normal(path.c_str());
	if (normal.InitCheck() != B_OK)
		return false;
	// On failure the folder shown before stays.
	return _List(normal.Path());
}


void
FilePanelWindow::Refresh()
{
	// A folder that can no longer be read is left for the nearest one above it that can.
	if (!fDirectory.empty() && !_List(fDirectory))
		_GoUp();
}


bool
FilePanelWindow::_List(const std::string& path)
{
	// All or nothing: the rows are gathered apart, and the window's state is touched only after
	// the folder has opened, so a false return leaves the old listing whole.
	BDirectory folder(path.c_str());
	if (folder.InitCheck() != B_OK)
		return false;
	std::vector<PanelEntryList::Row> rows;
	BEntry entry;
	while (folder.GetNextEntry(&entry, false) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		// Names starting with a dot are left out.
		if (entry.GetName(name) != B_OK || name[0] == '.')
			continue;
		std::string full = join(path, name);
		// Links count as what they lead to; one that leads nowhere is left
		// out.
		struct stat info;
		if (stat(full.c_str(), &info) != 0)
			continue;
		bool isFolder = S_ISDIR(info.st_mode);
		// Folders stay even in a panel for files alone, since they are the way to other files;
		// they still have to pass the filter.
		if (!isFolder && (fFlavors & B_FILE_NODE) == 0)
			continue;
		if (fFilter != NULL) {
			entry_ref ref;
			// The node is not opened for the filter: opening a pipe or a
			// device could hang the panel.
			if (entry.GetRef(&ref) != B_OK
				|| !fFilter->Filter(&ref, NULL, &info, ""))
				continue;
		}
		rows.push_back(PanelEntryList::Row{name, isFolder});
	}
	std::sort(rows.begin(), rows.end(),
		[](const PanelEntryList::Row& a, const PanelEntryList::Row& b) {
			// Folders come before files, and within each kind numbers count by value: "file2"
			// stands before "file10".
			if (a.folder != b.folder)
				return a.folder;
			return BPrivate::natural_less(a.name, b.name);
		});
	fDirectory = path;
	fList->SetRows(std::move(rows));
	fPathLine->SetText(fDirectory.c_str());
	fParentButton->SetEnabled(fDirectory != "/");
	// Told last, when fDirectory and the rows belong together; SelectedPaths, which the hook may
	// reach through the panel, joins the two.
	fPanel->SelectionChanged();
	return true;
}


std::vector<std::string>
FilePanelWindow::SelectedPaths() const
{
	std::vector<std::string> paths;
	for (int32 index : fList->Selection())
		paths.push_back(join(fDirectory, fList->RowAt(index).name));
	return paths;
}


bool
FilePanelWindow::_Wants(bool folder) const
{
	return (fFlavors & (folder ? B_DIRECTORY_NODE : B_FILE_NODE)) != 0;
}


void
FilePanelWindow::_Opened(bool fromButton)
{
	// Opening from the list and pressing the button differ for folders: the list enters a single
	// folder, while the button chooses it if the panel wants folders and enters it otherwise.
	std::vector<int32> selection = fList->Selection();
	if (selection.empty()) {
		// A panel for folders chooses the one it shows.
		if (fromButton && _Wants(true))
			_Choose({fDirectory});
		return;
	}
	// One folder is entered, unless the button chooses it.
	if (selection.size() == 1 && fList->RowAt(selection[0]).folder
		&& (!fromButton || !_Wants(true))) {
		// Copied, because _List replaces the rows and the name is still needed for the error text.
		std::string name = fList->RowAt(selection[0]).name;
		if (!_List(join(fDirectory, name))) {
			// Said where the folder is shown, until the next one is.
			Refresh();
			fPathLine->SetText((name + "/ cannot be opened").c_str());
		}
		return;
	}
	// Kinds the panel does not want are dropped from a mixed selection: with files wanted, one
	// folder and two files send two paths. If nothing is left, nothing is sent and the panel stays
	// up.
	std::vector<std::string> chosen;
	for (int32 index : selection) {
		const PanelEntryList::Row& row = fList->RowAt(index);
		if (_Wants(row.folder))
			chosen.push_back(join(fDirectory, row.name));
	}
	if (!chosen.empty())
		_Choose(chosen);
}


void
FilePanelWindow::_GoUp()
{
	// Climbs until a folder can be listed, then selects the one it came from. From "/a/b/c" it
	// tries "/a/b" and selects "c"; if that fails it tries "/a" and selects "b", and then "/" with
	// "a". At the root it does nothing, and if even the root fails the window stays as it was.
	std::string path = fDirectory;
	while (path != "/" && !path.empty()) {
		size_t slash = path.rfind('/');
		std::string left = path.substr(slash + 1);
		path = slash == 0 ? "/" : path.substr(0, slash);
		if (_List(path)) {
			fList->SelectName(left);
			return;
		}
	}
}


void
FilePanelWindow::_Choose(const std::vector<std::string>& paths)
{
	// The refs go into a copy, so that they do not pile up in fMessage from one choice to the
	// next.
	BMessage message(fMessage);
	for (const std::string& path : paths) {
		entry_ref ref;
		// A path that gives no ref is left out; the message is sent all the same.
		if (get_ref_for_path(path.c_str(), &ref) == B_OK)
			message.AddRef("refs", &ref);
	}
	fTarget.SendMessage(&message);
	if (fHideWhenDone)
		_Done();
}


void
FilePanelWindow::_Cancel()
{
	BMessage cancel(B_CANCEL);
	// Tells the target which request was cancelled, by the code its answer would have had.
	cancel.AddInt32("old_what", (int32)fMessage.what);
	fTarget.SendMessage(&cancel);
	// A cancel hides the window whatever fHideWhenDone says.
	_Done();
}


void
FilePanelWindow::_Done()
{
	// WasHidden is called just when this hides the window, not when it was hidden already.
	if (!IsHidden()) {
		Hide();
		fPanel->WasHidden();
	}
}


void
FilePanelWindow::Show()
{
	// Shown again: what changed in the folder meanwhile shows too.
	if (IsHidden() && Lock()) {
		Refresh();
		Unlock();
	}
	BWindow::Show();
	if (Lock()) {
		// The list takes the keys again, wherever the focus was when the window was hidden.
		fList->MakeFocus(true);
		Unlock();
	}
}


void
FilePanelWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		// The list's own messages share the buttons' paths, except that opening says where it came
		// from.
		case PanelEntryList::kMsgOpen:
			_Opened(false);
			return;
		case kMsgDefaultButton:
			_Opened(true);
			return;
		case PanelEntryList::kMsgParent:
		case kMsgParentButton:
			_GoUp();
			return;
		case PanelEntryList::kMsgCancel:
		case kMsgCancelButton:
			_Cancel();
			return;
		case PanelEntryList::kMsgSelection:
			fPanel->SelectionChanged();
			return;
	}
	BWindow::MessageReceived(message);
}


bool
FilePanelWindow::QuitRequested()
{
	// Closing the window is a cancel; the panel owns it and quits it.
	_Cancel();
	// Refusing keeps the window alive for the next Show; the panel's destructor is what ends it.
	return false;
}

}	// namespace BPrivate
