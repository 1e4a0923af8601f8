#include <Application.h>

#include <AppDefs.h>
#include <Display.h>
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
	BPrivate::DisplayBackend* backend = BPrivate::Display::Default().Backend();
	if (backend != NULL && backend->ServeInterval() > 0) {
		backend->SetWake([this] { _Wake(); });
		_ServeHere([backend] { backend->Serve(); }, backend->ServeInterval());
		backend->SetWake(nullptr);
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
	return BPrivate::Display::Default().CountWindows();
}


BWindow*
BApplication::WindowAt(int32 index) const
{
	return BPrivate::Display::Default().WindowAt(index);
}


const char*
BApplication::Signature() const
{
	return fSignature;
}
