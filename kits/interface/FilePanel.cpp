/*
 * Presents the panel to its callers and passes nearly all work to a FilePanelWindow, which runs in
 * a thread of its own. Calls that read or change the window's state therefore take its lock
 * through PanelLock. The panel itself keeps the mode and the position of the walk over the
 * selection. The window calls back through WasHidden and SelectionChanged, which subclasses may
 * override.
 */
#include <FilePanel.h>

#include "FilePanelWindow.h"

#include <Directory.h>
#include <Entry.h>
#include <Messenger.h>
#include <Path.h>

#include <stdlib.h>

using BPrivate::FilePanelWindow;


// The window is locked for every change from outside its thread, and it is
// never deleted but by the panel.
struct PanelLock {
	explicit PanelLock(BWindow* window) : fWindow(window), fLocked(window->Lock())
	{
	}
	~PanelLock()
	{
		// Unlocks only what was locked, as Lock can fail.
		if (fLocked)
			fWindow->Unlock();
	}
	BWindow* fWindow;
	bool fLocked;
};


BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target,
	const entry_ref* directory, uint32 nodeFlavors, bool allowMultipleSelection,
	BMessage* message, BRefFilter* filter, bool modal, bool hideWhenDone)
	:
	fWindow(new FilePanelWindow(this, nodeFlavors, allowMultipleSelection)),
	fMode(mode),
	fSelectedIndex(0)
{
	// Only opening is offered; a save panel opens as well, which keeps a
	// caller working rather than failing.
	fWindow->SetTarget(target != NULL ? *target : BMessenger());
	fWindow->SetMessage(message);
	fWindow->SetHideWhenDone(hideWhenDone);
	// The filter is set before any folder, so that the first listing already passes through it.
	fWindow->SetRefFilter(filter);
	// Listing a folder calls SelectionChanged. During this constructor that reaches the version
	// here, not a subclass's override.
	if (directory != NULL)
		SetPanelDirectory(directory);
	// Still empty when no folder was given or the given one could not be listed; then the home
	// folder is tried, and the root last.
	if (fWindow->Directory().empty()) {
		const char* home = getenv("HOME");
		if (home == NULL || !fWindow->SetDirectory(home))
			fWindow->SetDirectory("/");
	}
}


BFilePanel::~BFilePanel()
{
	// Quit needs the window locked and deletes it, so no unlock follows. The window refuses to
	// close by itself, which keeps fWindow valid until here.
	if (fWindow->Lock())
		fWindow->Quit();
}


void
BFilePanel::Show()
{
	fWindow->Show();
}


void
BFilePanel::Hide()
{
	PanelLock lock(fWindow);
	// The hook runs just when the window really goes from shown to hidden, so a second Hide does
	// not report again.
	if (!fWindow->IsHidden()) {
		fWindow->Hide();
		WasHidden();
	}
}


bool
BFilePanel::IsShowing() const
{
	PanelLock lock(fWindow);
	return !fWindow->IsHidden();
}


BWindow*
BFilePanel::Window() const
{
	return fWindow;
}


BMessenger
BFilePanel::Messenger() const
{
	PanelLock lock(fWindow);
	return fWindow->Target();
}


file_panel_mode
BFilePanel::PanelMode() const
{
	return fMode;
}


void
BFilePanel::SetTarget(BMessenger target)
{
	PanelLock lock(fWindow);
	fWindow->SetTarget(target);
}


void
BFilePanel::SetMessage(BMessage* message)
{
	PanelLock lock(fWindow);
	fWindow->SetMessage(message);
}


void
BFilePanel::SetRefFilter(BRefFilter* filter)
{
	PanelLock lock(fWindow);
	fWindow->SetRefFilter(filter);
}


BRefFilter*
BFilePanel::RefFilter() const
{
	PanelLock lock(fWindow);
	return fWindow->RefFilter();
}


void
BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
	PanelLock lock(fWindow);
	fWindow->SetButtonLabel(button, label);
}


void
BFilePanel::SetHideWhenDone(bool hideWhenDone)
{
	PanelLock lock(fWindow);
	fWindow->SetHideWhenDone(hideWhenDone);
}


bool
BFilePanel::HidesWhenDone() const
{
	PanelLock lock(fWindow);
	return fWindow->HidesWhenDone();
}


void
BFilePanel::SetPanelDirectory(const BEntry* entry)
{
	// The overloads reduce entry, directory and ref to a path, and the one taking a path does the
	// locking. An object without a path leaves the folder as it was.
	if (entry != NULL && entry->_Path() != NULL)
		SetPanelDirectory(entry->_Path());
}


void
BFilePanel::SetPanelDirectory(const BDirectory* directory)
{
	if (directory != NULL && directory->_Path() != NULL)
		SetPanelDirectory(directory->_Path());
}


void
BFilePanel::SetPanelDirectory(const entry_ref* ref)
{
	if (ref == NULL)
		return;
	BPath path(ref);
	if (path.InitCheck() == B_OK)
		SetPanelDirectory(path.Path());
}


void
BFilePanel::SetPanelDirectory(const char* path)
{
	if (path == NULL)
		return;
	PanelLock lock(fWindow);
	fWindow->SetDirectory(path);
}


void
BFilePanel::GetPanelDirectory(entry_ref* ref) const
{
	if (ref == NULL)
		return;
	PanelLock lock(fWindow);
	get_ref_for_path(fWindow->Directory().c_str(), ref);
}


void
BFilePanel::Refresh()
{
	PanelLock lock(fWindow);
	fWindow->Refresh();
}


void
BFilePanel::Rewind()
{
	// Starts the walk of GetNextSelectedRef over from the first item.
	fSelectedIndex = 0;
}


status_t
BFilePanel::GetNextSelectedRef(entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	PanelLock lock(fWindow);
	// The selection is read afresh at each call, and the index counts into it as it is now. With
	// two items selected, two calls take items 0 and 1 and the third returns B_ENTRY_NOT_FOUND. A
	// selection changed midway is not noticed, so callers rewind first.
	std::vector<std::string> selected = fWindow->SelectedPaths();
	if (fSelectedIndex >= (int32)selected.size())
		return B_ENTRY_NOT_FOUND;
	// The index moves on even if the lookup fails, so one vanished file does not hold up the walk.
	return get_ref_for_path(selected[fSelectedIndex++].c_str(), ref);
}


// Empty hooks for subclasses. The window calls them from its own thread as well, with its lock
// held.
void
BFilePanel::WasHidden()
{
}


void
BFilePanel::SelectionChanged()
{
}
