/*
 * Puts the program's windows on a real desktop by installing an SdlBackend in the default Display,
 * and takes it out again on Close. Open must succeed before the handlers are set, for without a
 * backend they are dropped. The session keeps only a plain pointer to the backend, whose ownership
 * goes to Display; that pointer also tells whether the session is open.
 */
#include "windows/DesktopSession.h"

#include <Clock.h>
#include <DesktopPointer.h>
#include <Display.h>
#include <SdlBackend.h>

#include <cstdio>
#include <cstdlib>


static bool
is_set(const char* name)
{
	// A variable that is set but empty counts as not set.
	const char* value = getenv(name);
	return value != NULL && value[0] != '\0';
}


DesktopSession::DesktopSession()
	:
	fBackend(nullptr)
{
}


DesktopSession::~DesktopSession()
{
	Close();
}


bool
DesktopSession::Wanted(bool headless)
{
	return !headless && (is_set("DISPLAY") || is_set("WAYLAND_DISPLAY"));
}


void
DesktopSession::DiagnosePointer(bool headless, const std::string& pointerSource)
{
	if (!Wanted(headless)) {
		printf("pointer source: headless (the virtual screen)\n");
		return;
	}
	BPrivate::PointerSession session = BPrivate::PointerSession::Current();
	BPrivate::PointerChoice choice =
		BPrivate::PointerChoice::Choose(pointerSource, session);
	printf("pointer source: %s (%s)\n", choice.name.c_str(),
		choice.reason.c_str());
	// Flushed here so that the choice is already out while the source is tried below.
	fflush(stdout);
	// Asked once, so that a source that cannot answer says why now.
	if (choice.name != "x11") {
		std::unique_ptr<BPrivate::DesktopPointer> pointer =
			BPrivate::DesktopPointer::Open(NULL, choice, session);
		BPoint where;
		pointer->Read(&where, NULL);
	}
}


bool
DesktopSession::Open(int scale, const std::string& pointerSource,
	std::string* error)
{
	// A second Open keeps the first backend and ignores the new scale and pointer source.
	if (fBackend != nullptr)
		return true;
	BPrivate::DesktopPointer::SetWanted(pointerSource);
	std::unique_ptr<BPrivate::SdlBackend> backend =
		BPrivate::SdlBackend::Create(scale, error);
	if (!backend)
		return false;
	// Taken before the move below, which leaves the unique_ptr empty.
	fBackend = backend.get();
	BPrivate::Display::Default().SetBackend(std::move(backend));
	BPrivate::Clock::Default().SetMode(BPrivate::Clock::kReal);
	return true;
}


void
DesktopSession::SetQuitHandler(std::function<void()> handler)
{
	if (fBackend != nullptr)
		fBackend->SetQuitHandler(std::move(handler));
}


void
DesktopSession::SetLostHandler(std::function<void()> handler)
{
	if (fBackend != nullptr)
		fBackend->SetLostHandler(std::move(handler));
}


void
DesktopSession::Close()
{
	if (fBackend == nullptr)
		return;
	// Cleared first, so that it never points to a backend Display has let go.
	fBackend = nullptr;
	BPrivate::Display::Default().SetBackend(nullptr);
}
