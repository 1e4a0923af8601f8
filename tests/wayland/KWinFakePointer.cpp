/*
 * Moves KWin's pointer as a small Wayland client of its own. Open connects, lets _Global bind the
 * fake input object when the registry announces it, and authenticates; MoveTo then sends absolute
 * positions over the same connection. Both end with a round trip, so KWin has handled the request
 * before they return true.
 */
#include "KWinFakePointer.h"

#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>


KWinFakePointer::KWinFakePointer()
	:
	fDisplay(NULL),
	fRegistry(NULL),
	fInput(NULL)
{
}


KWinFakePointer::~KWinFakePointer()
{
	// The objects belong to the connection, so they go before it. Any of them can be NULL after an
	// Open that failed.
	if (fInput != NULL)
		org_kde_kwin_fake_input_destroy(fInput);
	if (fRegistry != NULL)
		wl_registry_destroy(fRegistry);
	if (fDisplay != NULL)
		wl_display_disconnect(fDisplay);
}


void
KWinFakePointer::_Global(void* data, wl_registry* registry, unsigned int name,
	const char* interface, unsigned int version)
{
	KWinFakePointer* self = static_cast<KWinFakePointer*>(data);
	// Absolute motion came with version 3.
	if (std::string(interface) == org_kde_kwin_fake_input_interface.name
		&& version >= 3 && self->fInput == NULL) {
		self->fInput = static_cast<org_kde_kwin_fake_input*>(
			wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface,
				3));
	}
}


void
KWinFakePointer::_GlobalRemoved(void*, wl_registry*, unsigned int)
{
}


bool
KWinFakePointer::Open(const std::string& socket, std::string* error)
{
	fDisplay = wl_display_connect(socket.c_str());
	if (fDisplay == NULL) {
		*error = "cannot connect to " + socket;
		return false;
	}
	// Static because libwayland keeps the pointer to this table instead of copying it.
	static const wl_registry_listener kListener = {_Global, _GlobalRemoved};
	fRegistry = wl_display_get_registry(fDisplay);
	wl_registry_add_listener(fRegistry, &kListener, this);
	// Returns after the announcements have been handled, so an fInput still NULL means that no
	// suitable global was offered.
	wl_display_roundtrip(fDisplay);
	if (fInput == NULL) {
		*error = "the compositor offers no org_kde_kwin_fake_input 3";
		return false;
	}
	org_kde_kwin_fake_input_authenticate(fInput, "orphix tests",
		"moves the pointer away from the player's windows");
	return wl_display_roundtrip(fDisplay) >= 0;
}


bool
KWinFakePointer::MoveTo(int x, int y)
{
	if (fInput == NULL)
		return false;
	// The protocol takes fixed-point numbers with 8 fraction bits: 700 is sent as 179200.
	org_kde_kwin_fake_input_pointer_motion_absolute(fInput,
		wl_fixed_from_int(x), wl_fixed_from_int(y));
	return wl_display_roundtrip(fDisplay) >= 0;
}
