#include "MainWindow.h"

#include "PlayerRequests.h"
#include "SongView.h"

#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>


MainWindow::MainWindow(BRect frame, PlayerRequests* requests)
	:
	BWindow(frame, "Orphix", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
	fRequests(requests)
{
	BRect bounds = Bounds();
	BMenuBar* bar = new BMenuBar(BRect(0, 0, bounds.right, 19), "menu bar");
	BMenu* file = new BMenu("File");
	file->AddItem(new BMenuItem("Quit", new BMessage(kMsgQuitPlayer), 'Q'));
	bar->AddItem(file);
	fPluginsMenu = new BMenu("Plugins");
	bar->AddItem(fPluginsMenu);
	AddChild(bar);
	SetKeyMenuBar(bar);

	BRect songFrame = bounds;
	songFrame.top = bar->Frame().bottom + 1;
	fSong = new SongView(songFrame);
	AddChild(fSong);
}


void
MainWindow::AddSettingsItem(const char* name, int32 instance)
{
	BMessage* message = new BMessage(kMsgOpenSettings);
	message->AddInt32("instance", instance);
	BString label(name);
	label += " Settings\xE2\x80\xA6";
	fPluginsMenu->AddItem(new BMenuItem(label.String(), message));
}


void
MainWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgQuitPlayer:
			fRequests->RequestStop();
			break;
		case kMsgOpenSettings:
		{
			int32 instance;
			if (message->FindInt32("instance", &instance) == B_OK)
				fRequests->RequestSettings(instance);
			break;
		}
		default:
			BWindow::MessageReceived(message);
	}
}


bool
MainWindow::QuitRequested()
{
	// The player ends the add-ons first, then closes this window itself.
	fRequests->RequestStop();
	return false;
}
