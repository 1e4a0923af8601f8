#ifndef STATUS_NOTIFIER_ITEM_H
#define STATUS_NOTIFIER_ITEM_H

#include "session/SessionBus.h"

#include <SupportDefs.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// An icon in the desktop panel's tray: the StatusNotifierItem interface on
// the session bus, registered with the panel's watcher whenever one is on
// the bus. Its picture changes at most every kMinInterval, and only when
// it differs from the one the panel has. It is fetched on the bus thread
// when a change is due, and only while a panel shows icons.
class StatusNotifierItem {
public:
	static	const char* const kWatcherName;
	static	const bigtime_t kMinInterval = 100000;

	// minInterval: between changes of the picture (a benchmark varies it).
							StatusNotifierItem(SessionBus& bus,
								bigtime_t minInterval = kMinInterval);
							~StatusNotifierItem();

	// Whether a panel's watcher is on the bus now (asked of the bus).
	static	bool			WatcherPresent(SessionBus& bus);

	// Exports the item with its menu at menuPath and looks for a watcher.
	// False with one line.
			bool			Start(const std::string& menuPath,
								std::string* error);
			std::string		BusName() const;
	// Leaves the bus and the panel for good.
			void			Withdraw();

	// Where the picture comes from, 0xAARRGGBB; asked on the bus thread.
	// False: none to show yet. Set before Start.
	using PictureSource = std::function<bool(std::vector<uint32>* pixels,
		int32* width, int32* height)>;
			void			SetPictureSource(PictureSource source)
								{ fSource = std::move(source); }
	// The source's picture may have changed; from any thread, and cheap
	// enough for every buffer.
			void			PictureChanged();
	// A picture in hand, 0xAARRGGBB, in place of a source; from any thread.
			void			SetPicture(const std::vector<uint32>& pixels,
								int32 width, int32 height);
	// Title, tooltip and the picture's description; from any thread.
			void			SetTitle(const std::string& title);

	// A click on the icon; runs on the bus thread.
			void			SetActivateHandler(std::function<void()> handler)
								{ fActivate = std::move(handler); }
	// The panel's watcher left the bus, and the icon with it; runs on the
	// bus thread. Set before Start.
			void			SetVanishedHandler(std::function<void()> handler)
								{ fVanished = std::move(handler); }

private:
			SessionBus::Reply _Method(const std::string& method);
			GVariant*		_Property(const std::string& name);
			void			_SendPicture();
			// Bus thread: sends now, or when the interval has passed.
			void			_ScheduleSend();
			void			_Register();
			void			_AskForHost();
			void			_HostChanged(bool up);
			static	void	_WatcherAppeared(GDBusConnection*, const gchar*,
								const gchar*, gpointer data);
			static	void	_WatcherVanished(GDBusConnection*, const gchar*,
								gpointer data);

			SessionBus&		fBus;
			const bigtime_t	fMinInterval;
			std::string		fName;
			std::string		fMenuPath;
			SessionBus::Id	fObjectId;
			SessionBus::Id	fNameId;
			guint			fWatchId;
			std::function<void()> fActivate;
			std::function<void()> fVanished;

			PictureSource	fSource;
	// Gone, on the bus thread, when the item goes: late answers see it.
			std::shared_ptr<int> fLife = std::make_shared<int>(0);
			SessionBus::Id	fHostSignals[2];

	// Bus thread only.
			bool			fWatcherUp;
			bool			fNameOwned;
	// A panel shows icons: only then is a picture worth fetching.
			std::atomic<bool> fHostUp;
	// A change waits to be sent: later ones need not wake the bus.
			std::atomic<bool> fSendPending;
			gint64			fLastSent;
			GSource*		fTimer;

	mutable	std::mutex		fLock;
			std::vector<uint32> fPixels;
			int32			fWidth;
			int32			fHeight;
			// What the panel was last told of, and whether that is current.
			std::vector<uint32> fSentPixels;
			GVariant*		fPixmaps;
			std::string		fTitle;
};

#endif
