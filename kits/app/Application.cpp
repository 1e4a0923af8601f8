/*
 * Makes the looper that serves the main thread and publishes it in be_app and be_app_messenger.
 * Run() calls ReadyToRun() under the looper's lock and then stays in _ServeHere(), which takes
 * turns between messages and the desktop's Serve() when there is a desktop with a positive
 * interval. Quit() only raises the quit flag that ends this loop.
 */
#include <Application.h>

#include <AppDefs.h>
#include <ApplicationScreen.h>
#include <DesktopService.h>
#include <Message.h>

#include <stdlib.h>
#include <string.h>

BApplication* be_app = NULL;
BMessenger be_app_messenger;


BApplication::BApplication(const char* signature)
	:
	BLooper("application"),
	fSignature(strdup(signature != NULL ? signature : ""))
{
	be_app = this;
	be_app_messenger = BMessenger(this);
}


BApplication::~BApplication()
{
	// Another application object may have taken the globals over since; only the one they name
	// clears them.
	if (be_app == this) {
		be_app = NULL;
		be_app_messenger = BMessenger();
	}
	free(fSignature);
}


thread_id
BApplication::Run()
{
	if (fRunning)
		return B_ALREADY_RUNNING;
	// The first thing the running application does, before any message.
	if (Lock()) {
		ReadyToRun();
		Unlock();
	}
	BPrivate::DesktopService* desktop = BPrivate::ApplicationScreen::Default()
											.Desktop();
	if (desktop != NULL && desktop->ServeInterval() > 0) {
		// Lets the service cut the wait between two rounds short. The function holds this, so it
		// is taken back as soon as serving ends.
		desktop->SetWake([this] { _Wake(); });
		_ServeHere([desktop] { desktop->Serve(); }, desktop->ServeInterval());
		desktop->SetWake(nullptr);
	} else
		_ServeHere();
	return Thread();
}


void
BApplication::Quit()
{
	// Run() returns; the application object belongs to whoever made it.
	_RequestQuit();
}


void
BApplication::ReadyToRun()
{
}


void
BApplication::Pulse()
{
}


int32
BApplication::CountWindows() const
{
	return BPrivate::ApplicationScreen::Default().CountApplicationWindows();
}


BWindow*
BApplication::WindowAt(int32 index) const
{
	return BPrivate::ApplicationScreen::Default().ApplicationWindowAt(index);
}


const char*
BApplication::Signature() const
{
	return fSignature;
}
