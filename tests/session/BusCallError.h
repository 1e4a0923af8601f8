#ifndef BUS_CALL_ERROR_H
#define BUS_CALL_ERROR_H

#include <gio/gio.h>

#include <string>

// Calls method and drops its reply: "" when one came, else the error's bus
// name (its message where it has none). Takes parameters.
std::string bus_call_error(GDBusConnection* from, const std::string& service,
	const char* path, const char* interface, const char* method,
	GVariant* parameters, int milliseconds);

#endif
