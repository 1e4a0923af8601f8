/*
 * Makes one blocking call and turns its outcome into a string, freeing the reply or the error.
 */
#include "BusCallError.h"


std::string
bus_call_error(GDBusConnection* from, const std::string& service,
	const char* path, const char* interface, const char* method,
	GVariant* parameters, int milliseconds)
{
	GError* error = NULL;
	GVariant* reply = g_dbus_connection_call_sync(from, service.c_str(), path,
		interface, method, parameters, NULL, G_DBUS_CALL_FLAGS_NONE,
		milliseconds, NULL, &error);
	if (reply != NULL) {
		g_variant_unref(reply);
		return "";
	}
	// NULL for an error raised on this side, such as a timeout.
	gchar* name = g_dbus_error_get_remote_error(error);
	std::string result = name != NULL ? name : error->message;
	g_free(name);
	g_error_free(error);
	return result;
}
