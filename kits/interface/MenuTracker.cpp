#include "MenuTracker.h"

#include <Display.h>
#include <Message.h>

#include "MenuPrivate.h"

#include <algorithm>
#include <mutex>
#include <vector>


namespace BPrivate {


struct Watcher {
	const BHandler*	bar;
	BMessenger		messenger;
};

static std::mutex sWatchersLock;
static std::vector<Watcher> sWatchers;


void
MenuTracker::Watch(const BHandler* bar)
{
	// The display knows no menus: it tells whoever watches presses.
	static std::once_flag sPressesWatched;
	std::call_once(sPressesWatched,
		[] { Display::Default().SetPressWatcher(&MenuTracker::NoticePress); });
	Unwatch(bar);
	Watcher watcher = {bar, BMessenger(bar)};
	std::lock_guard<std::mutex> lock(sWatchersLock);
	sWatchers.push_back(watcher);
}


void
MenuTracker::Unwatch(const BHandler* bar)
{
	// By address: the bar may have left its window by now.
	std::lock_guard<std::mutex> lock(sWatchersLock);
	sWatchers.erase(std::remove_if(sWatchers.begin(), sWatchers.end(),
						[bar](const Watcher& watcher) {
							return watcher.bar == bar;
						}),
		sWatchers.end());
}


void
MenuTracker::NoticePress(BWindow* target, BPoint screenWhere)
{
	std::vector<BMessenger> watchers;
	{
		std::lock_guard<std::mutex> lock(sWatchersLock);
		for (const Watcher& watcher : sWatchers)
			watchers.push_back(watcher.messenger);
	}
	if (watchers.empty())
		return;
	BMessage notice(kMsgPressNotice);
	notice.AddPoint("screen_where", screenWhere);
	// Only compared, never followed: the window may be gone by then.
	notice.AddPointer("window", target);
	for (const BMessenger& bar : watchers)
		bar.SendMessage(&notice);
}


}	// namespace BPrivate
