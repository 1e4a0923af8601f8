/*
 * Plays both sides of the tray protocol over one bus connection: the watcher that notes which item
 * registers, and the host that then calls the item for its properties, icons and menu. The
 * constructor connects, subscribes to icon changes and, if asked, exports the watcher and claims
 * its name. Handlers on the bus thread fill fItem and fNewIcons, which the test's thread reads
 * under fLock. Calls to the item need a connection, and those that use the registered item make
 * sense once WaitForItem has returned true.
 */
#include "StandInPanel.h"

#include <condition_variable>
#include <thread>

namespace {

// The description given to Export. The handlers below have to keep to its types: the argument 's'
// is what "(&s)" reads, and 'as', 'b' and 'i' are what getProperty returns.
const char* const kWatcherXml =
	"<node><interface name='org.kde.StatusNotifierWatcher'>"
	"<method name='RegisterStatusNotifierItem'>"
	"<arg name='service' type='s' direction='in'/></method>"
	"<method name='RegisterStatusNotifierHost'>"
	"<arg name='service' type='s' direction='in'/></method>"
	"<signal name='StatusNotifierHostRegistered'/>"
	"<signal name='StatusNotifierHostUnregistered'/>"
	"<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
	"<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
	"<property name='ProtocolVersion' type='i' access='read'/>"
	"</interface></node>";

const char* const kItemInterface = "org.kde.StatusNotifierItem";
const char* const kItemPath = "/StatusNotifierItem";

}	// namespace


StandInPanel::StandInPanel(const std::string& address, bool watcher)
{
	std::string error;
	fBus = SessionBus::ConnectTo(address, error);
	if (!fBus)
		return;
	// Subscribed before the watcher is offered, so an icon change right after an item registers is
	// not missed. The handler keeps just the time at which each signal came.
	fBus->Subscribe("", kItemInterface, "NewIcon", kItemPath,
		[this](const std::string&, const std::string&, const std::string&,
			const std::string&, GVariant*) {
			std::lock_guard<std::mutex> guard(fLock);
			fNewIcons.push_back(Clock::now());
		});
	if (!watcher)
		return;
	SessionBus::Interface handlers;
	handlers.method = [this](const std::string& method, GVariant* parameters) {
		if (method == "RegisterStatusNotifierItem") {
			const char* service;
			g_variant_get(parameters, "(&s)", &service);
			std::lock_guard<std::mutex> guard(fLock);
			// Copies the string, because "&s" only borrows it from parameters. A later
			// registration replaces the earlier one.
			fItem = service;
		}
		return SessionBus::Reply();
	};
	handlers.getProperty = [this](const std::string& name) -> GVariant* {
		if (name == "IsStatusNotifierHostRegistered") {
			std::lock_guard<std::mutex> guard(fLock);
			return g_variant_new_boolean(fHostRegistered);
		}
		if (name == "ProtocolVersion")
			return g_variant_new_int32(0);
		if (name == "RegisteredStatusNotifierItems") {
			// The lock is held until g_variant_new_strv has copied the string, since items only
			// points into fItem. A length of 0 gives an empty list rather than a list with an
			// empty name.
			std::lock_guard<std::mutex> guard(fLock);
			const char* items[] = {fItem.c_str(), NULL};
			return g_variant_new_strv(items, fItem.empty() ? 0 : 1);
		}
		return NULL;
	};
	// Exported before the name is claimed, so a client that sees the name appear finds the object
	// already there.
	fBus->Export("/StatusNotifierWatcher", kWatcherXml,
		"org.kde.StatusNotifierWatcher", handlers, error);
	// The handler may hear of the name again after this has returned.
	struct Owned {
		std::mutex lock;
		std::condition_variable changed;
		bool done = false;
	};
	// Shared with the handler, so the lock and the condition live on for as long as the handler
	// does.
	auto owned = std::make_shared<Owned>();
	fBus->OwnName("org.kde.StatusNotifierWatcher", [owned](bool) {
		std::lock_guard<std::mutex> guard(owned->lock);
		// Set whatever the handler's argument says, so the wait below ends with the first answer
		// of either kind.
		owned->done = true;
		owned->changed.notify_all();
	});
	std::unique_lock<std::mutex> guard(owned->lock);
	// The predicate covers a handler that ran before the wait began. After 5 seconds without an
	// answer the constructor returns all the same.
	owned->changed.wait_for(guard, std::chrono::seconds(5),
		[&] { return owned->done; });
}


std::string
StandInPanel::Item()
{
	std::lock_guard<std::mutex> guard(fLock);
	return fItem;
}


bool
StandInPanel::WaitForItem(int milliseconds)
{
	auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
	while (Clock::now() < deadline) {
		// Item holds the lock only for the look itself, so the handler can store a registration
		// during the sleep.
		if (!Item().empty())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(40));
	}
	return !Item().empty();
}


bool
StandInPanel::NameHasOwner(const std::string& name)
{
	std::string error;
	GVariant* reply = fBus->Call("org.freedesktop.DBus",
		"/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
		g_variant_new("(s)", name.c_str()), 2000, error);
	// A failed call counts as a name without an owner.
	if (reply == NULL)
		return false;
	gboolean owned = FALSE;
	g_variant_get(reply, "(b)", &owned);
	g_variant_unref(reply);
	return owned;
}


std::vector<StandInPanel::Clock::time_point>
StandInPanel::NewIcons()
{
	std::lock_guard<std::mutex> guard(fLock);
	return fNewIcons;
}


// The caller owns the value returned and has to unref it; NULL means that the call failed. With no
// item given it asks the registered one.
GVariant*
StandInPanel::_ItemProperty(const std::string& name, std::string item)
{
	std::string error;
	if (item.empty())
		item = Item();
	GVariant* reply = fBus->Call(item, kItemPath,
		"org.freedesktop.DBus.Properties", "Get",
		g_variant_new("(ss)", kItemInterface, name.c_str()), 5000, error);
	if (reply == NULL)
		return NULL;
	GVariant* value = NULL;
	// Unpacking "v" gives a reference of its own, so the value outlives the reply freed next.
	g_variant_get(reply, "(v)", &value);
	g_variant_unref(reply);
	return value;
}


std::vector<StandInPanel::Pixmap>
StandInPanel::IconPixmapsOf(const std::string& item)
{
	std::vector<Pixmap> pixmaps;
	GVariant* value = _ItemProperty("IconPixmap", item);
	if (value == NULL)
		return pixmaps;
	GVariantIter iter;
	g_variant_iter_init(&iter, value);
	gint32 width, height;
	GVariant* bytes;
	// "@ay" hands out a new reference to the byte array on each round, which is why the loop
	// unrefs it.
	while (g_variant_iter_next(&iter, "(ii@ay)", &width, &height, &bytes)) {
		Pixmap pixmap;
		pixmap.width = width;
		pixmap.height = height;
		gsize count = 0;
		const guint8* data = static_cast<const guint8*>(
			g_variant_get_fixed_array(bytes, &count, 1));
		// Four bytes make a pixel, alpha first: ff 10 20 30 becomes 0xff102030. Written as i + 3 <
		// count, the test drops an incomplete last pixel and cannot wrap below zero on an empty
		// array.
		for (gsize i = 0; i + 3 < count; i += 4) {
			pixmap.pixels.push_back((uint32)data[i] << 24
				| (uint32)data[i + 1] << 16 | (uint32)data[i + 2] << 8
				| data[i + 3]);
		}
		g_variant_unref(bytes);
		pixmaps.push_back(pixmap);
	}
	g_variant_unref(value);
	return pixmaps;
}


// Gives "(none)" when the property could not be read, and an empty string when its type is none of
// those handled here, so a test can tell the two apart from real text.
std::string
StandInPanel::StringProperty(const std::string& name)
{
	GVariant* value = _ItemProperty(name);
	if (value == NULL)
		return "(none)";
	std::string text;
	// Object paths are accepted as well as strings, which lets MenuPath use this method.
	if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)
		|| g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH))
		text = g_variant_get_string(value, NULL);
	else if (g_variant_is_of_type(value, G_VARIANT_TYPE("(sa(iiay)ss)"))) {
		const char* title;
		// Of the tool tip's four parts, name, pixmaps, title and text, number 2 is the title. It
		// is borrowed from value and so copied before the unref.
		g_variant_get_child(value, 2, "&s", &title);
		text = title;
	}
	g_variant_unref(value);
	return text;
}


std::string
StandInPanel::MenuPath()
{
	return StringProperty("Menu");
}


std::vector<StandInPanel::MenuItem>
StandInPanel::Menu()
{
	std::vector<MenuItem> items;
	std::string error;
	// Asks from the root, item 0, to any depth (-1); the empty list of names asks for all
	// properties.
	GVariant* reply = fBus->Call(Item(), MenuPath(), "com.canonical.dbusmenu",
		"GetLayout",
		g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(NULL, 0)), 5000,
		error);
	if (reply == NULL)
		return items;
	// The reply holds a revision and then the layout, and the layout holds id, properties and
	// children, hence child 1 and then child 2.
	GVariant* layout = g_variant_get_child_value(reply, 1);
	GVariant* children = g_variant_get_child_value(layout, 2);
	for (gsize i = 0; i < g_variant_n_children(children); i++) {
		GVariant* boxed = g_variant_get_child_value(children, i);
		// Each child is wrapped in a variant of its own and has to be unwrapped before its parts
		// can be read.
		GVariant* child = g_variant_get_variant(boxed);
		MenuItem item;
		GVariant* properties;
		g_variant_get_child(child, 0, "i", &item.id);
		properties = g_variant_get_child_value(child, 1);
		const char* text;
		// A lookup writes only when the key is there with the type asked for, so a property left
		// out keeps the default of MenuItem: enabled stays true and toggleState 0. The strings are
		// borrowed from properties and copied before it is freed.
		if (g_variant_lookup(properties, "type", "&s", &text))
			item.type = text;
		if (g_variant_lookup(properties, "label", "&s", &text))
			item.label = text;
		gboolean enabled;
		if (g_variant_lookup(properties, "enabled", "b", &enabled))
			item.enabled = enabled;
		if (g_variant_lookup(properties, "toggle-type", "&s", &text))
			item.toggleType = text;
		g_variant_lookup(properties, "toggle-state", "i", &item.toggleState);
		items.push_back(item);
		g_variant_unref(properties);
		g_variant_unref(child);
		g_variant_unref(boxed);
	}
	g_variant_unref(children);
	g_variant_unref(layout);
	g_variant_unref(reply);
	return items;
}


bool
StandInPanel::Click(int32 id)
{
	std::string error;
	// Sends a "clicked" event with a dummy value and a time of 0. True means that the item
	// answered the call, not that the click had an effect.
	GVariant* reply = fBus->Call(Item(), MenuPath(), "com.canonical.dbusmenu",
		"Event",
		g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u),
		5000, error);
	if (reply == NULL)
		return false;
	g_variant_unref(reply);
	return true;
}


bool
StandInPanel::Activate()
{
	std::string error;
	// The position is 0, 0; as with Click, true tells only that the call was answered.
	GVariant* reply = fBus->Call(Item(), kItemPath, kItemInterface, "Activate",
		g_variant_new("(ii)", 0, 0), 5000, error);
	if (reply == NULL)
		return false;
	g_variant_unref(reply);
	return true;
}


void
StandInPanel::SetHostRegistered(bool registered)
{
	{
		// The state changes first and the lock is let go before the signal, so a listener that
		// asks for IsStatusNotifierHostRegistered on hearing it gets the new value.
		std::lock_guard<std::mutex> guard(fLock);
		fHostRegistered = registered;
	}
	fBus->EmitSignal("/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
		registered ? "StatusNotifierHostRegistered"
				   : "StatusNotifierHostUnregistered",
		NULL);
}
