/*
 * Asks the user for music and turns the answer into a PlaybackCommand. Ask goes to the desktop's
 * chooser when one is set and not known to be missing, otherwise to a BFilePanel; both answer the
 * window with the same messages, so Take reads them alike. If the desktop reports that it has no
 * chooser, Take remembers this and opens the panel for the same purpose, so that the user's
 * request still gets its answer.
 */
#include "windows/MusicChooser.h"

#include "shared/MusicFileNames.h"

#include <Display.h>
#include <Entry.h>
#include <FilePanel.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>
#include <Window.h>

#include <glib.h>

#include <sys/stat.h>

namespace {

// Folders, songs and playlists; the rest would only be in the way.
class MusicFilter : public BRefFilter {
public:
	virtual bool Filter(const entry_ref* ref, BNode*, struct stat* info,
		const char*)
	{
		// Folders pass whatever they are called, so that the user can go into them. Without stat
		// data an entry is judged by its name alone.
		if (info != NULL && S_ISDIR(info->st_mode))
			return true;
		const char* name = ref != NULL ? ref->name : NULL;
		return name != NULL
			&& (MusicFileNames::IsAudioFile(name)
				|| MusicFileNames::IsPlaylistFile(name));
	}
};


// Where a panel starts: the user's music folder, else the home folder.
std::string
StartFolder()
{
	const char* music = g_get_user_special_dir(G_USER_DIRECTORY_MUSIC);
	struct stat info;
	// The music folder may be unset, which gives NULL, or may no longer exist, so it is checked
	// before it is used.
	if (music != NULL && stat(music, &info) == 0 && S_ISDIR(info.st_mode))
		return music;
	return g_get_home_dir();
}

}	// namespace


MusicChooser::MusicChooser(BWindow* window)
	:
	fWindow(window),
	fDesktop(NULL),
	fDesktopMissing(false)
{
}


// Defined here because the unique_ptr members need the complete BFilePanel and BRefFilter to
// delete them, and the header only declares those classes.
MusicChooser::~MusicChooser()
{
}


bool
MusicChooser::Handles(uint32 what)
{
	return what == kMsgFilesChosen || what == kMsgFolderChosen
		|| what == kMsgNoDesktopChooser;
}


void
MusicChooser::Ask(FileChooser::Purpose purpose)
{
	if (fDesktop == NULL || fDesktopMissing) {
		_ShowPanel(purpose);
		return;
	}
	BMessage unavailable(kMsgNoDesktopChooser);
	unavailable.AddInt32("purpose", purpose);
	// The desktop's chooser stands over the window that asked.
	std::string parent = BPrivate::Display::Default().WindowHandle(fWindow);
	fDesktop->Choose(purpose, parent, BMessenger(fWindow),
		BMessage(purpose == FileChooser::kFolder ? kMsgFolderChosen
												 : kMsgFilesChosen),
		unavailable);
}


bool
MusicChooser::Take(const BMessage* message, PlaybackCommand* command)
{
	if (message->what == kMsgNoDesktopChooser) {
		fDesktopMissing = true;
		int32 purpose = FileChooser::kFiles;
		message->FindInt32("purpose", &purpose);
		_ShowPanel(purpose == FileChooser::kFolder ? FileChooser::kFolder
												   : FileChooser::kFiles);
		// No music yet: what the user picks in the panel comes as a later message.
		return false;
	}
	if (message->what != kMsgFilesChosen && message->what != kMsgFolderChosen)
		return false;
	command->kind = message->what == kMsgFilesChosen ? PlaybackCommand::kReplace
													 : PlaybackCommand::kAppend;
	command->paths.clear();
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		BPath path(&ref);
		// An entry that resolves to no path is left out, and the others still count.
		if (path.InitCheck() == B_OK)
			command->paths.push_back(path.Path());
	}
	// False for an empty answer, so a kReplace without songs is not handed on as a command,
	// although its kind is already set.
	return !command->paths.empty();
}


void
MusicChooser::_ShowPanel(FileChooser::Purpose purpose)
{
	bool folder = purpose == FileChooser::kFolder;
	// A reference, so that the reset below fills the right member. Each panel is made on first use
	// and shown again after that.
	std::unique_ptr<BFilePanel>& panel = folder ? fFolderPanel : fFilesPanel;
	if (!panel) {
		// Both panels share the one filter. It is declared before them in the class and so
		// destroyed after them.
		if (!fFilter)
			fFilter.reset(new MusicFilter);
		BMessenger target(fWindow);
		BMessage message(folder ? kMsgFolderChosen : kMsgFilesChosen);
		entry_ref start;
		bool started = get_ref_for_path(StartFolder().c_str(), &start) == B_OK;
		// Several files can be picked at once, but only one folder.
		panel.reset(new BFilePanel(B_OPEN_PANEL, &target,
			started ? &start : NULL, folder ? B_DIRECTORY_NODE : B_FILE_NODE,
			!folder, &message, fFilter.get()));
		panel->Window()->SetTitle(folder ? "Add Folder" : "Open");
		if (folder)
			panel->SetButtonLabel(B_DEFAULT_BUTTON, "Add");
	}
	panel->Show();
}
