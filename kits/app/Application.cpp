#include <Application.h>

#include <AppDefs.h>
#include <Display.h>
#include <Message.h>
#include <Window.h>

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


// Open menus have windows of their own; they are not the application's.
static bool
is_application_window(BWindow* window)
{
	return window != NULL && !window->_IsMenuWindow();
}


int32
BApplication::CountWindows() const
{
	BPrivate::Display& display = BPrivate::Display::Default();
	int32 count = 0;
	for (int32 i = 0; BWindow* window = display.WindowAt(i); i++) {
		if (is_application_window(window))
			count++;
	}
	return count;
}


BWindow*
BApplication::WindowAt(int32 index) const
{
	if (index < 0)
		return NULL;
	BPrivate::Display& display = BPrivate::Display::Default();
	for (int32 i = 0; BWindow* window = display.WindowAt(i); i++) {
		if (is_application_window(window) && index-- == 0)
			return window;
	}
	return NULL;
}


const char*
BApplication::Signature() const
{
	return fSignature;
}
