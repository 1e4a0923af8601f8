/*
 * Keeps one bool in a PreferenceStore; the getter and the setter each fill a fresh BMessage and
 * hold fLock around the store call, so threads take turns.
 */
#include "session/TraySetting.h"

#include "delivery/PreferenceStore.h"

#include <Message.h>

namespace {

const char* const kName = "orphix-tray";
const char* const kField = "StartInTray";

}	// namespace


TraySetting::TraySetting(const std::string& folder)
	:
	fStore(new PreferenceStore(folder))
{
}


TraySetting::~TraySetting()
{
}


bool
TraySetting::StartInTray()
{
	std::lock_guard<std::mutex> guard(fLock);
	BMessage message;
	fStore->Retrieve(kName, &message);
	bool start = false;
	// Retrieve's result goes unchecked: a message without the field reads as false.
	if (message.FindBool(kField, &start) != B_OK)
		start = false;
	return start;
}


bool
TraySetting::SetStartInTray(bool start)
{
	std::lock_guard<std::mutex> guard(fLock);
	BMessage message;
	message.AddBool(kField, start);
	return fStore->Store(kName, &message) == B_OK;
}
