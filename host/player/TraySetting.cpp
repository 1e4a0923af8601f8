#include "player/TraySetting.h"

#include "delivery/PreferenceStore.h"

#include <Message.h>

#include <cstdio>

namespace {

const char* const kName = "start-in-tray";
// Where runs before kept it: a message of its own in the settings folder.
const char* const kOldStore = "orphix-tray";
const char* const kOldField = "StartInTray";

}	// namespace


TraySetting::TraySetting(const std::string& folder)
	:
	fSettings(folder),
	fStart(false)
{
	// The player's own reading says what is wrong in the file.
	fSettings.Load(true);
	std::string value = fSettings.String(kName, "");
	if (value == "yes")
		fStart = true;
	else if (value == "no")
		fStart = false;
	else if (!value.empty()) {
		fprintf(stderr,
			"orphix: warning: %s: %s = %s is not yes or no; ignored\n",
			fSettings.Path().c_str(), kName, value.c_str());
	} else {
		PreferenceStore old(folder);
		BMessage message;
		bool start = false;
		if (old.Retrieve(kOldStore, &message) == B_OK
			&& message.FindBool(kOldField, &start) == B_OK) {
			fStart = start;
			fSettings.SetString(kName, start ? "yes" : "no");
			fSettings.Save();
		}
	}
}


bool
TraySetting::StartInTray()
{
	std::lock_guard<std::mutex> guard(fLock);
	return fStart;
}


bool
TraySetting::SetStartInTray(bool start)
{
	std::lock_guard<std::mutex> guard(fLock);
	fStart = start;
	fSettings.SetString(kName, start ? "yes" : "no");
	return fSettings.Save();
}
