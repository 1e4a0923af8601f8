#ifndef TRAY_SETTING_H
#define TRAY_SETTING_H

#include "player/PlayerSettings.h"

#include <mutex>
#include <string>

// Whether the player starts as an icon in the panel's tray, its window
// hidden: "start-in-tray = yes" (or no) in the player's settings. What an
// older run kept in a file of its own is taken over once.
class TraySetting {
public:
							TraySetting(const std::string& folder);

			bool			StartInTray();
	// Stored at once; false, with the line said, when it could not be.
			bool			SetStartInTray(bool start);

private:
			std::mutex		fLock;
			PlayerSettings	fSettings;
			bool			fStart;
};

#endif
