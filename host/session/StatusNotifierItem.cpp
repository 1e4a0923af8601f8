/*
 * Puts one icon into the desktop panel's tray over D-Bus and keeps its picture and title current.
 * Start exports the object, claims a bus name and looks for the watcher; registration follows once
 * the name is held and the watcher is there. A change passes from PictureChanged through
 * _ScheduleSend, which paces it, to _SendPicture, which stores the pixmap and emits a signal
 * without data; the panel then reads the value back through _Property. The timer and the time of
 * the last send belong to the bus thread, while fLock guards pixels, pixmap and title.
 */
#include "session/StatusNotifierItem.h"

#include "session/BoxPixmaps.h"

#include <unistd.h>

const char* const StatusNotifierItem::kWatcherName =
	"org.kde.StatusNotifierWatcher";

namespace {

const char* const kInterface = "org.kde.StatusNotifierItem";
const char* const kPath = "/StatusNotifierItem";

// Each property here has a branch in _Property that returns this very type; change the two
// together.
const char* const kIntrospection =
	"<node>"
	"<interface name='org.kde.StatusNotifierItem'>"
	"<property name='Category' type='s' access='read'/>"
	"<property name='Id' type='s' access='read'/>"
	"<property name='Title' type='s' access='read'/>"
	"<property name='Status' type='s' access='read'/>"
	"<property name='WindowId' type='i' access='read'/>"
	"<property name='IconThemePath' type='s' access='read'/>"
	"<property name='IconName' type='s' access='read'/>"
	"<property name='IconPixmap' type='a(iiay)' access='read'/>"
	"<property name='IconAccessibleDesc' type='s' access='read'/>"
	"<property name='OverlayIconName' type='s' access='read'/>"
	"<property name='OverlayIconPixmap' type='a(iiay)' access='read'/>"
	"<property name='AttentionIconName' type='s' access='read'/>"
	"<property name='AttentionIconPixmap' type='a(iiay)' access='read'/>"
	"<property name='AttentionAccessibleDesc' type='s' access='read'/>"
	"<property name='AttentionMovieName' type='s' access='read'/>"
	"<property name='ToolTip' type='(sa(iiay)ss)' access='read'/>"
	"<property name='ItemIsMenu' type='b' access='read'/>"
	"<property name='Menu' type='o' access='read'/>"
	"<method name='ContextMenu'><arg name='x' type='i' direction='in'/>"
	"<arg name='y' type='i' direction='in'/></method>"
	"<method name='Activate'><arg name='x' type='i' direction='in'/>"
	"<arg name='y' type='i' direction='in'/></method>"
	"<method name='SecondaryActivate'><arg name='x' type='i' direction='in'/>"
	"<arg name='y' type='i' direction='in'/></method>"
	"<method name='Scroll'><arg name='delta' type='i' direction='in'/>"
	"<arg name='orientation' type='s' direction='in'/></method>"
	"<signal name='NewTitle'/>"
	"<signal name='NewIcon'/>"
	"<signal name='NewAttentionIcon'/>"
	"<signal name='NewOverlayIcon'/>"
	"<signal name='NewToolTip'/>"
	"<signal name='NewStatus'><arg name='status' type='s'/></signal>"
	"</interface>"
	"</node>";

GVariant*
empty_pixmaps()
{
	return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), NULL, 0);
}

}	// namespace


StatusNotifierItem::StatusNotifierItem(SessionBus& bus, bigtime_t minInterval)
	:
	fBus(bus),
	fMinInterval(minInterval),
	fObjectId(0),
	fNameId(0),
	fWatchId(0),
	fHostSignals{0, 0},
	fWatcherUp(false),
	fNameOwned(false),
	fHostUp(false),
	fSendPending(false),
	fLastSent(0),
	fTimer(NULL),
	fWidth(0),
	fHeight(0),
	fPixmaps(NULL),
	fTitle("Orphix")
{
	// The process id keeps the names of two processes apart, the counter those of two items in
	// one: process 4711 ends its names in -4711-1, then -4711-2.
	static int sCount = 0;
	fName = "org.kde.StatusNotifierItem-" + std::to_string((long)getpid()) + "-"
		+ std::to_string(++sCount);
}


StatusNotifierItem::~StatusNotifierItem()
{
	// Takes away the exported object, the name and the subscriptions first, as their handlers hold
	// this. After an earlier Withdraw the ids are 0 and nothing is released twice.
	Withdraw();
	// What was posted before this ran has run; nothing is left to fire.
	fBus.Run([this] {
		// Dropped on the bus thread, where the answers in _AskForHost also run, so none of them
		// can lose the item halfway through.
		fLife.reset();
		if (fTimer != NULL) {
			g_source_destroy(fTimer);
			g_source_unref(fTimer);
			fTimer = NULL;
		}
	});
	if (fPixmaps != NULL)
		g_variant_unref(fPixmaps);
}


void
StatusNotifierItem::Withdraw()
{
	fBus.Run([this] {
		for (SessionBus::Id& id : fHostSignals) {
			if (id != 0)
				fBus.Unsubscribe(id);
			id = 0;
		}
		// With both flags down, a host answer still on its way or a posted _ScheduleSend finds no
		// panel and arms no new timer.
		fWatcherUp = false;
		fHostUp = false;
		if (fWatchId != 0)
			g_bus_unwatch_name(fWatchId);
		fWatchId = 0;
		if (fTimer != NULL) {
			g_source_destroy(fTimer);
			g_source_unref(fTimer);
			fTimer = NULL;
		}
	});
	if (fNameId != 0)
		fBus.ReleaseName(fNameId);
	fNameId = 0;
	if (fObjectId != 0)
		fBus.Unexport(fObjectId);
	fObjectId = 0;
}


bool
StatusNotifierItem::WatcherPresent(SessionBus& bus)
{
	std::string error;
	GVariant* reply = bus.Call("org.freedesktop.DBus", "/org/freedesktop/DBus",
		"org.freedesktop.DBus", "NameHasOwner",
		g_variant_new("(s)", kWatcherName), 2000, error);
	if (reply == NULL)
		return false;
	gboolean owned = FALSE;
	g_variant_get(reply, "(b)", &owned);
	g_variant_unref(reply);
	return owned;
}


std::string
StatusNotifierItem::BusName() const
{
	return fName;
}


bool
StatusNotifierItem::Start(const std::string& menuPath, std::string* error)
{
	fMenuPath = menuPath;
	SessionBus::Interface handlers;
	handlers.method = [this](const std::string& method, GVariant*) {
		return _Method(method);
	};
	handlers.getProperty = [this](const std::string& name) {
		return _Property(name);
	};
	// Exported before the name is claimed, so a panel that hears of the name finds an object to
	// ask. On failure nothing else has been set up.
	fObjectId = fBus.Export(kPath, kIntrospection, kInterface, handlers,
		*error);
	if (fObjectId == 0)
		return false;
	// A panel that comes or goes says so; the watcher alone shows nothing.
	const char* hostSignals[] = {"StatusNotifierHostRegistered",
		"StatusNotifierHostUnregistered"};
	for (int i = 0; i < 2; i++) {
		fHostSignals[i] = fBus.Subscribe(kWatcherName, kWatcherName,
			hostSignals[i], "/StatusNotifierWatcher",
			[this](const std::string&, const std::string&, const std::string&,
				const std::string&, GVariant*) { _AskForHost(); });
	}
	// Name and watcher may come in either order: each sets its flag and calls _Register, and the
	// later one gets through.
	fNameId = fBus.OwnName(fName, [this](bool owned) {
		fNameOwned = owned;
		_Register();
	});
	// GLib delivers a name watch in the default main context of the thread that asks for it, hence
	// the call from the bus thread.
	fBus.Run([this] {
		fWatchId = g_bus_watch_name_on_connection(fBus.Connection(),
			kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, _WatcherAppeared,
			_WatcherVanished, this, NULL);
	});
	return true;
}


// Also called for a watcher that was there before Start. The flag goes up first, since _Register
// does nothing without it; the host is asked for because the signals tell only of later changes.
void
StatusNotifierItem::_WatcherAppeared(GDBusConnection*, const gchar*,
	const gchar*, gpointer data)
{
	StatusNotifierItem* item = static_cast<StatusNotifierItem*>(data);
	item->fWatcherUp = true;
	item->_Register();
	item->_AskForHost();
}


void
StatusNotifierItem::_AskForHost()
{
	fBus.CallAsync(kWatcherName, "/StatusNotifierWatcher",
		"org.freedesktop.DBus.Properties", "Get",
		g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"),
		5000,
		[this, life = std::weak_ptr<int>(fLife)](GVariant* reply,
			const std::string&) {
			// The answer may come after the item has gone.
			if (life.expired())
				return;
			gboolean up = FALSE;
			if (reply != NULL) {
				GVariant* value = NULL;
				g_variant_get(reply, "(v)", &value);
				if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
					up = g_variant_get_boolean(value);
				g_variant_unref(value);
			}
			// An answer sent before the watcher left must not bring the panel back, so fWatcherUp
			// has a say as well.
			_HostChanged(up && fWatcherUp);
		});
}


// The exchange yields the earlier state, so a second true in a row does nothing. With fSendPending
// already set, a send is under way.
void
StatusNotifierItem::_HostChanged(bool up)
{
	bool was = fHostUp.exchange(up);
	// What changed while no panel showed it is fetched now.
	if (up && !was && !fSendPending.exchange(true))
		_ScheduleSend();
}


void
StatusNotifierItem::_WatcherVanished(GDBusConnection*, const gchar*,
	gpointer data)
{
	StatusNotifierItem* item = static_cast<StatusNotifierItem*>(data);
	// Told once the watcher was there: not when there never was one.
	bool wasUp = item->fWatcherUp;
	item->fWatcherUp = false;
	item->fHostUp = false;
	if (wasUp && item->fVanished)
		item->fVanished();
}


void
StatusNotifierItem::_Register()
{
	// A panel that starts (or starts again) later registers the item then.
	if (!fWatcherUp || !fNameOwned)
		return;
	fBus.CallAsync(kWatcherName, "/StatusNotifierWatcher", kWatcherName,
		"RegisterStatusNotifierItem", g_variant_new("(s)", fName.c_str()), 5000,
		[](GVariant*, const std::string&) {});
}


void
StatusNotifierItem::SetPicture(const std::vector<uint32>& pixels, int32 width,
	int32 height)
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fPixels = pixels;
		fWidth = width;
		fHeight = height;
	}
	PictureChanged();
}


// The host is tested before the exchange: a flag set with no task posted would stay up and hold
// back later changes. Of several changes in a row the first posts and the rest return at the
// exchange.
void
StatusNotifierItem::PictureChanged()
{
	// Without a panel the change waits for one: no bus wake-up for it.
	if (!fHostUp || fSendPending.exchange(true))
		return;
	fBus.Post([this] { _ScheduleSend(); });
}


void
StatusNotifierItem::_ScheduleSend()
{
	if (!fHostUp) {
		fSendPending = false;
		return;
	}
	if (fTimer != NULL)
		return;
	// In microseconds: last sent at 1000000, an interval of 100000 and a clock at 1040500 leave
	// 59500, which becomes 60 ms below. Rounded down, the timer could fire before the interval is
	// over.
	gint64 wait = fLastSent + fMinInterval - g_get_monotonic_time();
	if (wait <= 0) {
		_SendPicture();
		return;
	}
	fTimer = g_timeout_source_new((guint)((wait + 999) / 1000));
	g_source_set_callback(
		fTimer,
		[](gpointer data) -> gboolean {
			StatusNotifierItem* item = static_cast<StatusNotifierItem*>(data);
			// The context holds its own reference while this runs, so ours can go. fTimer is
			// cleared before the send, so that the next change can arm a new timer.
			g_source_unref(item->fTimer);
			item->fTimer = NULL;
			item->_SendPicture();
			return G_SOURCE_REMOVE;
		},
		this, NULL);
	g_source_attach(fTimer, fBus.Context());
}


// fSendPending goes down before the source is asked: a change that comes during the copy then asks
// for another send instead of being lost.
void
StatusNotifierItem::_SendPicture()
{
	// Bus thread.
	fSendPending = false;
	if (!fHostUp)
		return;
	std::vector<uint32> pixels;
	int32 width = 0;
	int32 height = 0;
	if (fSource && !fSource(&pixels, &width, &height))
		return;
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fSource) {
			fPixels.swap(pixels);
			fWidth = width;
			fHeight = height;
		}
		// An unchanged picture returns before fLastSent is set, so it uses up none of the
		// interval.
		if (fPixels.empty() || (fPixels == fSentPixels && fPixmaps != NULL))
			return;
		fSentPixels = fPixels;
		GVariant* pixmaps = g_variant_ref_sink(
			BoxPixmaps::Variant(fPixels, fWidth, fHeight));
		if (fPixmaps != NULL)
			g_variant_unref(fPixmaps);
		fPixmaps = pixmaps;
	}
	// The new pixmap is in place before the signal goes out, as NewIcon carries no picture and the
	// panel comes back for IconPixmap.
	fLastSent = g_get_monotonic_time();
	if (fWatcherUp)
		fBus.EmitSignal(kPath, kInterface, "NewIcon", NULL);
}


void
StatusNotifierItem::SetTitle(const std::string& title)
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fTitle == title)
			return;
		fTitle = title;
	}
	// The tooltip contains the title, so both are announced, once fLock is free.
	fBus.Post([this] {
		fBus.EmitSignal(kPath, kInterface, "NewTitle", NULL);
		fBus.EmitSignal(kPath, kInterface, "NewToolTip", NULL);
	});
}


SessionBus::Reply
StatusNotifierItem::_Method(const std::string& method)
{
	if (method == "Activate") {
		if (fActivate)
			fActivate();
		return SessionBus::Reply();
	}
	// The menu is exported for the panel to show; scrolling means nothing.
	if (method == "ContextMenu" || method == "SecondaryActivate"
		|| method == "Scroll")
		return SessionBus::Reply();
	return SessionBus::Reply::Error("org.freedesktop.DBus.Error.UnknownMethod",
		method);
}


GVariant*
StatusNotifierItem::_Property(const std::string& name)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (name == "Category")
		return g_variant_new_string("ApplicationStatus");
	if (name == "Id")
		return g_variant_new_string("orphix");
	if (name == "Title")
		return g_variant_new_string(fTitle.c_str());
	if (name == "Status")
		return g_variant_new_string("Active");
	if (name == "WindowId")
		return g_variant_new_int32(0);
	// The caller takes over a reference, so the stored pixmap gets one more; until a first picture
	// is ready the answer is an empty array.
	if (name == "IconPixmap")
		return fPixmaps != NULL ? g_variant_ref(fPixmaps) : empty_pixmaps();
	if (name == "IconAccessibleDesc") {
		std::string text = "Spectrum of " + fTitle;
		return g_variant_new_string(text.c_str());
	}
	if (name == "AttentionAccessibleDesc")
		return g_variant_new_string(fTitle.c_str());
	if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
		return empty_pixmaps();
	if (name == "IconName" || name == "OverlayIconName"
		|| name == "AttentionIconName" || name == "AttentionMovieName"
		|| name == "IconThemePath")
		return g_variant_new_string("");
	if (name == "ToolTip") {
		// The @ puts a ready-made value into the tuple, which consumes the floating array.
		return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(),
			fTitle.c_str(), "");
	}
	if (name == "ItemIsMenu")
		return g_variant_new_boolean(FALSE);
	if (name == "Menu")
		return g_variant_new_object_path(fMenuPath.c_str());
	return NULL;
}
