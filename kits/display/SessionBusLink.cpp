#include "SessionBusLink.h"

#include <gio/gio.h>

#include <cstdlib>
#include <sys/stat.h>

namespace BPrivate {

// Asking the bus daemon itself never takes long; a stuck bus should not
// hold the program up for GDBus's default 25 seconds.
static const int kDaemonTimeout = 2000;

SessionBusLink::SessionBusLink()
	:
	fConnection(nullptr)
{
}


SessionBusLink::~SessionBusLink()
{
	if (fConnection != nullptr) {
		g_dbus_connection_close_sync(fConnection, NULL, NULL);
		g_object_unref(fConnection);
	}
}


// Only a bus the session names: GLib would otherwise start one of its own
// for an X display, which would outlive us and serve no one.
static bool
session_has_bus()
{
	const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
	if (address != NULL && address[0] != '\0')
		return true;
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	struct stat st;
	return runtime != NULL && runtime[0] == '/'
		&& stat((std::string(runtime) + "/bus").c_str(), &st) == 0
		&& S_ISSOCK(st.st_mode);
}


bool
SessionBusLink::Open(std::string* error)
{
	if (!session_has_bus()) {
		if (error != NULL)
			*error = "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
		return false;
	}
	GError* failure = NULL;
	gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, NULL,
		&failure);
	if (address != NULL) {
		fConnection = g_dbus_connection_new_for_address_sync(address,
			GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
				| G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
			NULL, NULL, &failure);
		g_free(address);
	}
	if (fConnection == nullptr) {
		if (error != NULL) {
			*error = std::string("no session bus: ")
				+ (failure != NULL ? failure->message : "unknown error");
		}
		g_clear_error(&failure);
		return false;
	}
	g_dbus_connection_set_exit_on_close(fConnection, FALSE);
	return true;
}


std::string
SessionBusLink::UniqueName() const
{
	const gchar* name = fConnection != nullptr
		? g_dbus_connection_get_unique_name(fConnection)
		: NULL;
	return name != NULL ? name : "";
}


std::string
SessionBusLink::OwnerOf(const char* name) const
{
	if (fConnection == nullptr)
		return "";
	GVariant* reply = g_dbus_connection_call_sync(fConnection,
		"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
		"GetNameOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(s)"),
		G_DBUS_CALL_FLAGS_NONE, kDaemonTimeout, NULL, NULL);
	if (reply == NULL)
		return "";
	const gchar* owner = NULL;
	g_variant_get(reply, "(&s)", &owner);
	std::string result = owner != NULL ? owner : "";
	g_variant_unref(reply);
	return result;
}

}	// namespace BPrivate
