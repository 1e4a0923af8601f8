#ifndef TRAY_MENU_H
#define TRAY_MENU_H

#include "session/SessionBus.h"

#include <SupportDefs.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BarBoxWatcher;
class BMenu;
class BMenuItem;

// The tray icon's menu over com.canonical.dbusmenu, read from the kits'
// own menus each time a panel asks: the box's own menu as its add-on
// built it, marks and all, then the player's items from its window's menu
// bar, found by their commands, and one item of the tray's own that shows
// or hides the window. A choice is carried out by the bar on its window's
// thread, as a click there would be.
class TrayMenu {
public:
	static	const char* const kPath;

	struct OwnItem {
		std::function<std::string()> label;
		std::function<void()>	chosen;
		// Shown with a check mark that says whether it is on, when given.
		std::function<bool()>	checked;
	};

	// before: commands of the bar's items after the box's menu; after:
	// those after own.
							TrayMenu(SessionBus& bus, BarBoxWatcher& box,
								std::vector<uint32> before,
								std::vector<OwnItem> own,
								std::vector<uint32> after);
							~TrayMenu();

			bool			Start(std::string* error);
	// Tells the panels to read the menu again when it changed; from any
	// thread.
			void			Refresh();

private:
	struct Node;
			SessionBus::Reply _Method(const std::string& method,
								GVariant* parameters);
	// The menu's methods, one each; parameters as the bus gave them.
			SessionBus::Reply _GetLayout(GVariant* parameters);
			SessionBus::Reply _GetGroupProperties(GVariant* parameters);
			SessionBus::Reply _GetProperty(GVariant* parameters);
			SessionBus::Reply _Event(GVariant* parameters);
			SessionBus::Reply _EventGroup(GVariant* parameters);
			SessionBus::Reply _AboutToShowGroup();
			GVariant*		_Property(const std::string& name);
	// Bus thread. Reads the menus under their windows' locks.
			std::unique_ptr<Node> _Build();
			void			_AddItems(Node& parent, BMenu* menu);
			void			_AddItem(Node& parent, BMenuItem* item,
								bool inRadioMenu);
			void			_AddSeparator(Node& parent, int32 id);
			int32			_IdFor(const void* key);
			// Builds, and tells the panels when it differs from before.
			bool			_Update();
			void			_Choose(int32 id);
			void			_RefreshSoon();

			SessionBus&		fBus;
			BarBoxWatcher&	fBox;
			std::vector<uint32> fBefore;
			std::vector<OwnItem> fOwn;
			std::vector<uint32> fAfter;
			SessionBus::Id	fObjectId;

	// Bus thread only.
			std::map<const void*, int32> fIds;
			int32			fNextId;
			std::unique_ptr<Node> fLayout;
			std::string		fPrinted;
			uint32			fRevision;
			GSource*		fRefresh;
};

#endif
