#ifndef TRAY_H
#define TRAY_H

#include "shared/PlaybackObserver.h"

#include <SupportDefs.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BarBoxWatcher;
class BWindow;
class SessionBus;
class StatusNotifierItem;
class TrayMenu;

// The player in the desktop panel's tray: the box an add-on shows in the
// window's menu bar, pixel for pixel, as the icon, the song as its title,
// and a menu of the box's own menu and the player's items. A click on the
// icon shows or hides the window. The icon comes with the box, once the
// add-ons are loaded, and goes with it.
class Tray : public PlaybackObserver {
public:
	struct Commands {
		// The bar's items shown after the box's menu (found by command),
		// and those after the item that shows or hides the window.
		std::vector<uint32>	player;
		std::vector<uint32>	last;
	};

	// Whether the player starts in the tray, as the menu offers it; both
	// empty: not offered.
	struct StartSetting {
		std::function<bool()>		get;
		std::function<void(bool)>	set;
	};

	// Create before the add-ons are loaded: the bar's items then are the
	// player's own.
							Tray(SessionBus& bus, BWindow* window,
								Commands commands, StartSetting setting);
	virtual					~Tray();

	// Exports the menu. False with one line.
			bool			Start(std::string* error);

	virtual	void			StateChanged(const PlaybackState& state);
	virtual	void			Seeked(bigtime_t position) {}

private:
	// Bus thread.
			void			_LookForBox();
			void			_BoxGone();
			void			_ShowWindowForLostIcon(const char* why);
			void			_ToggleWindow();
			std::string		_ToggleLabel() const;

			SessionBus&		fBus;
			BWindow*		fWindow;
			StartSetting	fSetting;
			std::unique_ptr<BarBoxWatcher> fBox;
			std::unique_ptr<StatusNotifierItem> fItem;
			std::unique_ptr<TrayMenu> fMenu;

			std::atomic<bool> fLookedForBox;
	// Bus thread only.
			bool			fItemStarted;

			std::mutex		fLock;
			std::string		fTitle;
};

#endif
