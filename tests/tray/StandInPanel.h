#ifndef STAND_IN_PANEL_H
#define STAND_IN_PANEL_H

#include "session/SessionBus.h"

#include <SupportDefs.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A desktop panel as the tray icon sees one: the watcher that items
// register with, and a host that listens to the registered item's
// signals and reads its properties and menu.
class StandInPanel {
public:
	using Clock = std::chrono::steady_clock;

	struct Pixmap {
		int32				width = 0;
		int32				height = 0;
		std::vector<uint32>	pixels;		// 0xAARRGGBB
	};

	struct MenuItem {
		int32				id = 0;
		std::string			type;
		std::string			label;
		bool				enabled = true;
		std::string			toggleType;
		int32				toggleState = 0;
	};

	// Without a watcher the bus has none: only the host's side then.
	explicit				StandInPanel(const std::string& address,
								bool watcher = true);
	// The bus goes first: its thread runs the handlers that use the rest.
							~StandInPanel() { fBus.reset(); }

			bool			IsConnected() const { return fBus != nullptr; }
			SessionBus&		Bus() { return *fBus; }
	// The item's bus name once one registered, else "".
			std::string		Item();
			bool			WaitForItem(int milliseconds);
			bool			NameHasOwner(const std::string& name);

	// When each NewIcon came.
			std::vector<Clock::time_point> NewIcons();

			std::vector<Pixmap> IconPixmaps() { return IconPixmapsOf(Item()); }
	// Of an item registered elsewhere.
			std::vector<Pixmap> IconPixmapsOf(const std::string& item);
			std::string		StringProperty(const std::string& name);
			std::string		MenuPath();

	// The menu's top level, in order.
			std::vector<MenuItem> Menu();
			bool			Click(int32 id);
	// Calls a method of the item without arguments but x and y.
			bool			Activate();
	// Whether the watcher says a host shows icons (it does at first), and
	// the signal that it changed.
			void			SetHostRegistered(bool registered);

private:
			GVariant*		_ItemProperty(const std::string& name,
								std::string item = "");

			std::unique_ptr<SessionBus> fBus;
			std::mutex		fLock;
			std::string		fItem;
			std::string		fItemSender;
			std::vector<Clock::time_point> fNewIcons;
			bool			fHostRegistered = true;
};

#endif
