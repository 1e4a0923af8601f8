#include "DesktopSession.h"

#include <Clock.h>
#include <Display.h>
#include <SdlBackend.h>

#include <cstdlib>


static bool
is_set(const char* name)
{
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


bool
DesktopSession::Open(int scale, std::string* error)
{
	if (fBackend != nullptr)
		return true;
	std::unique_ptr<BPrivate::SdlBackend> backend
		= BPrivate::SdlBackend::Create(scale, error);
	if (!backend)
		return false;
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
DesktopSession::Close()
{
	if (fBackend == nullptr)
		return;
	fBackend = nullptr;
	BPrivate::Display::Default().SetBackend(nullptr);
}
