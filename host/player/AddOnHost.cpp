/*
 * Loads add-ons, passes songs and sound buffers to their instances, and shows their settings
 * panels in windows. Load fills fInstances and fInstanceAddOns in step, and an instance's index
 * there also names it in the settings menu, in requests and in fSettingsOwners. A destroyed
 * instance therefore keeps its place until Unload. Settings windows are closed before the
 * instances their panels talk to.
 */
#include "player/AddOnHost.h"

#include "delivery/AddOnFolders.h"
#include "delivery/HostController.h"
#include "shared/InputFile.h"
#include "shared/PlayerRequests.h"
#include "windows/MainWindow.h"

#include <Display.h>
#include <String.h>
#include <View.h>
#include <Window.h>

#include <cstdio>


using BPrivate::Display;

static const BPoint kSettingsWindowOrigin(120, 150);


AddOnHost::AddOnHost(HostController* controller, MainWindow* window,
	PlayerRequests* requests, FailHandler fail)
	:
	fController(controller),
	fWindow(window),
	fWindowMessenger(window),
	fRequests(requests),
	fFail(fail)
{
}


AddOnHost::~AddOnHost()
{
	Unload();
}


std::vector<std::string>
AddOnHost::Files(const Options& options, std::string* error)
{
	// The folders are searched only when the options neither name add-ons nor turn them off.
	if (options.noAddOns || !options.addOns.empty())
		return options.addOns;
	return AddOnFolders::Files(error);
}


int
AddOnHost::List(const Options& options)
{
	// A failure is reported and makes the status 1, but the remaining files are still listed.
	int status = 0;
	std::string error;
	std::vector<std::string> files = Files(options, &error);
	if (!error.empty()) {
		fprintf(stderr, "orphix: %s\n", error.c_str());
		status = 1;
	}
	for (const std::string& file : files) {
		AddOn addOn(file);
		if (!addOn.Open(&error)) {
			fprintf(stderr, "orphix: %s\n", error.c_str());
			status = 1;
			continue;
		}
		for (plugin_descriptor* descriptor : addOn.Descriptors()) {
			printf("%s\tversion %u\tflags 0x%08x\t%s\n",
				descriptor->id != NULL ? descriptor->id : descriptor->name,
				descriptor->version, descriptor->flags,
				EscapedBytes(file).c_str());
		}
	}
	return status;
}


void
AddOnHost::Load(const Options& options)
{
	std::string error;
	std::vector<std::string> files = Files(options, &error);
	if (!error.empty())
		fFail(error);

	for (const std::string& file : files) {
		std::unique_ptr<AddOn> addOn(new AddOn(file));
		if (!addOn->Open(&error)) {
			fFail(error);
			continue;
		}
		std::vector<std::string> errors;
		addOn->Instantiate(fController, &errors);
		for (const std::string& problem : errors)
			fFail(problem);
		// Kept even when some instances failed, so that the others can run.
		fAddOns.push_back(std::move(addOn));
	}
	// This walks every add-on held, so Load must not run again before Unload, or the earlier
	// instances would be listed twice.
	for (std::unique_ptr<AddOn>& addOn : fAddOns) {
		for (AddOn::Instance& instance : addOn->Instances()) {
			fInstances.push_back(&instance);
			fInstanceAddOns.push_back(addOn.get());
		}
	}

	// The messenger fails to lock a window that is gone, so the bare pointer is used only while
	// the window is there.
	if (fWindow != NULL && fWindowMessenger.LockTarget()) {
		for (size_t i = 0; i < fInstances.size(); i++) {
			if (fInstances[i]->ops->Configure != NULL)
				fWindow->AddSettingsItem(fInstances[i]->descriptor->name, i);
		}
		fWindow->Unlock();
	}
}


void
AddOnHost::Unload()
{
	// Windows go first, then the pointers into the add-ons, and only then the add-ons themselves.
	_CloseSettings();
	fInstances.clear();
	fInstanceAddOns.clear();
	// Last loaded, first gone.
	while (!fAddOns.empty()) {
		fAddOns.back()->Close();
		fAddOns.pop_back();
	}
}


void
AddOnHost::StartSong(const std::string& name, const std::string& path)
{
	for (AddOn::Instance* instance : fInstances) {
		if (!instance->destroyed && instance->ops->FileChange != NULL)
			instance->ops->FileChange(instance->data, name.c_str(),
				path.c_str());
	}
}


void
AddOnHost::Deliver(int16* buffer, int32 frames, float volume)
{
	filter_info info;
	info.pitch = 1.0f;
	info.volume = volume;
	// The controller has the buffer only while the filters run. They are called in load order on
	// the same samples, so a change made by one reaches the next.
	fController->SetBuffer(buffer, frames);
	std::vector<int32> ended;
	// What every add-on draws for this buffer reaches the screen together.
	Display::Default().HoldPresents();
	for (size_t i = 0; i < fInstances.size(); i++) {
		AddOn::Instance* instance = fInstances[i];
		if (instance->destroyed || instance->ops->Filter == NULL)
			continue;
		// A negative result ends the instance. It is only noted here, so that destroying it waits
		// until the presents are released and the buffer is cleared.
		if (instance->ops->Filter(instance->data, buffer, frames, &info) < 0)
			ended.push_back((int32)i);
	}
	Display::Default().ReleasePresents();
	fController->ClearBuffer();
	// An instance that has stopped itself goes at once, not at the end.
	for (int32 index : ended)
		_Destroy(index);
}


void
AddOnHost::_Destroy(int32 index)
{
	AddOn::Instance* instance = fInstances[index];
	if (instance->destroyed)
		return;
	// Its settings window goes first: the panel talks to the instance.
	for (size_t i = 0; i < fSettingsWindows.size(); i++) {
		if (fSettingsOwners[i] != index)
			continue;
		BLooper* looper = NULL;
		if (fSettingsWindows[i].LockTarget()) {
			fSettingsWindows[i].Target(&looper);
			// Quit needs the looper locked and deletes it, so no Unlock follows.
			if (looper != NULL)
				looper->Quit();
		}
		fSettingsWindows.erase(fSettingsWindows.begin() + i);
		fSettingsOwners.erase(fSettingsOwners.begin() + i);
		// The next entry has moved into this place. At 0 the unsigned index wraps, and the loop's
		// increment brings it back to 0.
		i--;
	}
	if (fWindow != NULL && fWindowMessenger.LockTarget()) {
		fWindow->RemoveSettingsItem(index);
		fWindow->Unlock();
	}
	fInstanceAddOns[index]->Destroy(*instance);
}


void
AddOnHost::OpenAskedSettings()
{
	for (int32 index : fRequests->TakeSettingsRequests())
		_OpenSettings(index);
}


void
AddOnHost::Settle()
{
	Display::Default().WaitIdle();
	// Opening a panel can bring new requests. Eight rounds at most keep an add-on that asks again
	// each time from holding this up for ever.
	for (int32 round = 0; round < 8; round++) {
		std::vector<int32> requests = fRequests->TakeSettingsRequests();
		if (requests.empty())
			break;
		for (int32 index : requests)
			_OpenSettings(index);
		Display::Default().WaitIdle();
	}
}


void
AddOnHost::_OpenSettings(int32 index)
{
	if (index < 0 || index >= (int32)fInstances.size())
		return;
	AddOn::Instance* instance = fInstances[index];
	if (instance->ops->Configure == NULL)
		return;
	// One window per instance. After the user closes it the messenger is no longer valid, and a
	// new panel is asked for.
	for (size_t i = 0; i < fSettingsWindows.size(); i++) {
		if (fSettingsOwners[i] == index && fSettingsWindows[i].IsValid())
			return;
	}

	BView* panel = instance->ops->Configure(instance->data);
	if (panel == NULL) {
		fFail(std::string(instance->descriptor->name)
			+ ": gave no settings panel");
		return;
	}
	BRect bounds = panel->Bounds();
	// Width() is right less left, so a panel from 0 to 199 gives a window from 120 to 319, the
	// same size.
	BRect frame(kSettingsWindowOrigin.x, kSettingsWindowOrigin.y,
		kSettingsWindowOrigin.x + bounds.Width(),
		kSettingsWindowOrigin.y + bounds.Height());
	BString title(instance->descriptor->name);
	title += " Settings";
	BWindow* window = new BWindow(frame, title.String(), B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS);
	panel->MoveTo(0, 0);
	// The window owns the panel from here and deletes it with itself.
	window->AddChild(panel);
	window->Show();
	fSettingsWindows.push_back(BMessenger(window));
	fSettingsOwners.push_back(index);
}


void
AddOnHost::_CloseSettings()
{
	for (BMessenger& messenger : fSettingsWindows) {
		// A window that was already closed cannot be locked and needs nothing more.
		if (!messenger.LockTarget())
			continue;
		BLooper* looper = NULL;
		messenger.Target(&looper);
		if (looper != NULL)
			looper->Quit();
	}
	fSettingsWindows.clear();
	fSettingsOwners.clear();
}
