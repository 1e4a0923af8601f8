#include "session/Tray.h"

#include "session/BarBoxWatcher.h"
#include "session/SessionBus.h"
#include "session/StatusNotifierItem.h"
#include "session/TrayMenu.h"

#include <Window.h>

#include <cstdio>


Tray::Tray(SessionBus& bus, BWindow* window, Commands commands,
	StartSetting setting)
	:
	fBus(bus),
	fWindow(window),
	fSetting(std::move(setting)),
	fBox(new BarBoxWatcher(window)),
	fItem(new StatusNotifierItem(bus)),
	fLookedForBox(false),
	fItemStarted(false),
	fTitle("Orphix")
{
	TrayMenu::OwnItem toggle;
	toggle.label = [this] { return _ToggleLabel(); };
	toggle.chosen = [this] { _ToggleWindow(); };
	std::vector<TrayMenu::OwnItem> own = {toggle};
	if (fSetting.get && fSetting.set) {
		TrayMenu::OwnItem start;
		start.label = [] { return std::string("Start in the Tray"); };
		start.checked = [this] { return fSetting.get(); };
		start.chosen = [this] {
			fSetting.set(!fSetting.get());
			fMenu->Refresh();
		};
		own.push_back(start);
	}
	fMenu.reset(new TrayMenu(bus, *fBox, commands.player, own, commands.last));
	fItem->SetActivateHandler([this] { _ToggleWindow(); });
	fItem->SetVanishedHandler(
		[this] { _ShowWindowForLostIcon("the desktop's tray went away"); });
}


Tray::~Tray()
{
	// No flush reaches the icon once the watcher has stopped.
	fBox->Stop();
	fItem->Withdraw();
	fMenu.reset();
	fItem.reset();
}


bool
Tray::Start(std::string* error)
{
	return fMenu->Start(error);
}


void
Tray::StateChanged(const PlaybackState& state)
{
	std::string title = state.name.empty() ? "Orphix" : state.name;
	bool changed;
	{
		std::lock_guard<std::mutex> guard(fLock);
		changed = title != fTitle;
		fTitle = title;
	}
	if (changed)
		fItem->SetTitle(title);
	// The first word from the player comes once the add-ons are in.
	if (!fLookedForBox.exchange(true))
		fBus.Post([this] { _LookForBox(); });
}


void
Tray::_LookForBox()
{
	BarBoxWatcher* box = fBox.get();
	StatusNotifierItem* item = fItem.get();
	// The flushing thread only says the box was drawn again; the bus
	// thread copies it when the panel is to be told.
	item->SetPictureSource(
		[box](std::vector<uint32>* pixels, int32* width, int32* height) {
			return box->Picture(pixels, width, height);
		});
	bool found = fBox->Find([item] { item->PictureChanged(); },
		[this] { fBus.Post([this] { _BoxGone(); }); });
	if (!found) {
		_ShowWindowForLostIcon("no add-on shows a box in the menu bar");
		return;
	}
	std::string error;
	if (!fItem->Start(TrayMenu::kPath, &error)) {
		_ShowWindowForLostIcon(error.c_str());
		return;
	}
	fItemStarted = true;
}


void
Tray::_BoxGone()
{
	// The watcher cannot stop itself from within a flush: it stops here.
	fBox->Stop();
	if (fItemStarted) {
		fItemStarted = false;
		fItem->Withdraw();
	}
	// The icon was the way back to a hidden window.
	if (fBox->LockWindow()) {
		if (fWindow->IsHidden())
			fWindow->Show();
		fWindow->Unlock();
	}
	fMenu->Refresh();
}


void
Tray::_ShowWindowForLostIcon(const char* why)
{
	if (!fBox->LockWindow())
		return;
	if (fWindow->IsHidden()) {
		fprintf(stderr,
			"orphix: warning: %s; showing the window instead of "
			"the tray icon\n",
			why);
		fWindow->Show();
	}
	fWindow->Unlock();
}


void
Tray::_ToggleWindow()
{
	if (fBox->LockWindow()) {
		if (fWindow->IsHidden())
			fWindow->Show();
		else
			fWindow->Hide();
		fWindow->Unlock();
	}
	fMenu->Refresh();
}


std::string
Tray::_ToggleLabel() const
{
	bool hidden = true;
	if (fBox->LockWindow()) {
		hidden = fWindow->IsHidden();
		fWindow->Unlock();
	}
	return hidden ? "Show Orphix" : "Hide Orphix";
}
