#ifndef TRAY_SETTING_H
#define TRAY_SETTING_H

#include <memory>
#include <mutex>
#include <string>

class PreferenceStore;

// Whether the player starts as an icon in the panel's tray, its window
// hidden: kept in the settings folder as the message "orphix-tray" with
// the bool "StartInTray".
class TraySetting {
public:
							TraySetting(const std::string& folder);
							~TraySetting();

			bool			StartInTray();
	// Stored at once; false, with the store's line, when it could not be.
			bool			SetStartInTray(bool start);

private:
			std::unique_ptr<PreferenceStore> fStore;
			std::mutex		fLock;
};

#endif
