/*
 * Looks at a D-Bus session bus from the test's side over up to two private connections. Open makes
 * the one that UniqueNames, CallMoved and CallBool use, so it must succeed first. WatchCalls makes
 * a second, since a connection that becomes a monitor can no longer send calls. The monitor's
 * filter adds to fCalls from GDBus's own thread while the test reads the count, which is why the
 * counter is atomic.
 */
#include "BusProbe.h"

#include "BusCallError.h"

#include <gio/gio.h>

#include <cstring>


static GDBusConnection*
connect_to(const std::string& address)
{
	return g_dbus_connection_new_for_address_sync(address.c_str(),
		GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
			| G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
		NULL, NULL, NULL);
}


BusProbe::BusProbe()
	:
	fConnection(NULL),
	fMonitor(NULL),
	fCalls(0),
	fFilter(0)
{
}


BusProbe::~BusProbe()
{
	if (fMonitor != NULL) {
		g_dbus_connection_remove_filter(fMonitor, fFilter);
		g_dbus_connection_close_sync(fMonitor, NULL, NULL);
		g_object_unref(fMonitor);
	}
	if (fConnection != NULL) {
		g_dbus_connection_close_sync(fConnection, NULL, NULL);
		g_object_unref(fConnection);
	}
}


bool
BusProbe::Open(const std::string& address)
{
	fConnection = connect_to(address);
	// Exit-on-close would end the whole test process when the bus goes away.
	if (fConnection != NULL)
		g_dbus_connection_set_exit_on_close(fConnection, FALSE);
	return fConnection != NULL;
}


std::vector<std::string>
BusProbe::UniqueNames()
{
	std::vector<std::string> names;
	GVariant* reply = g_dbus_connection_call_sync(fConnection,
		"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
		"ListNames", NULL, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000,
		NULL, NULL);
	if (reply == NULL)
		return names;
	GVariantIter* iter;
	const gchar* name;
	g_variant_get(reply, "(as)", &iter);
	while (g_variant_iter_loop(iter, "&s", &name)) {
		// Unique names start with a colon, so well-known names such as org.freedesktop.DBus are
		// left out.
		if (name[0] == ':')
			names.push_back(name);
	}
	g_variant_iter_free(iter);
	g_variant_unref(reply);
	return names;
}


std::string
BusProbe::CallMoved(const std::string& destination, int x, int y)
{
	return bus_call_error(fConnection, destination, "/org/orphix/Pointer",
		"org.orphix.Pointer", "Moved", g_variant_new("(ii)", x, y), 2000);
}


bool
BusProbe::CallBool(const char* service, const char* path, const char* interface,
	const char* method, const char* argument, bool* value)
{
	GVariant* reply = g_dbus_connection_call_sync(fConnection, service, path,
		interface, method, g_variant_new("(s)", argument),
		G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, NULL, NULL);
	if (reply == NULL)
		return false;
	// GVariant writes a gboolean, which is an int and wider than bool, so it cannot write straight
	// into value.
	gboolean answer = FALSE;
	g_variant_get(reply, "(b)", &answer);
	g_variant_unref(reply);
	*value = answer;
	return true;
}


bool
BusProbe::WatchCalls(const std::string& address, const char* member)
{
	// Set before the filter is added, because the filter reads it on another thread.
	fMember = member;
	fMonitor = connect_to(address);
	if (fMonitor == NULL)
		return false;
	g_dbus_connection_set_exit_on_close(fMonitor, FALSE);
	struct Counter {
		static GDBusMessage* Filter(GDBusConnection*, GDBusMessage* message,
			gboolean incoming, gpointer data)
		{
			BusProbe* self = static_cast<BusProbe*>(data);
			// Outgoing messages pass through unchanged; the BecomeMonitor call itself is one and
			// must still be sent.
			if (!incoming || g_dbus_message_get_message_type(message)
					!= G_DBUS_MESSAGE_TYPE_METHOD_CALL)
				return message;
			const gchar* member = g_dbus_message_get_member(message);
			if (member != NULL && self->fMember == member)
				self->fCalls++;
			// A monitor says nothing: GDBus would answer the calls it
			// sees, and the bus would end the monitor for it.
			g_object_unref(message);
			return NULL;
		}
	};
	// The filter is in place before the connection becomes a monitor, so the first calls seen are
	// counted too.
	fFilter = g_dbus_connection_add_filter(fMonitor, Counter::Filter, this,
		NULL);
	std::string rule = "type='method_call',member='" + fMember + "'";
	const gchar* rules[] = {rule.c_str(), NULL};
	GVariant* reply = g_dbus_connection_call_sync(fMonitor,
		"org.freedesktop.DBus", "/org/freedesktop/DBus",
		"org.freedesktop.DBus.Monitoring", "BecomeMonitor",
		g_variant_new("(^asu)", rules, 0u), NULL, G_DBUS_CALL_FLAGS_NONE, 2000,
		NULL, NULL);
	// On failure fMonitor stays open, and the destructor closes it.
	if (reply == NULL)
		return false;
	g_variant_unref(reply);
	return true;
}
