#include "GnomePointerSource.h"

#include <gio/gio.h>

#include <cstdlib>
#include <cstring>

namespace BPrivate {

const char* const GnomePointerSource::kPath = "/org/orphix/Pointer";
const char* const GnomePointerSource::kInterface = "org.orphix.Pointer";

static const char* const kShell = "org.gnome.Shell";
// The shell answers from its main loop, which a busy frame holds up a
// little; longer than this and it is not answering. A shell that does not
// answer is not asked again at every pulse.
static const int kAnswerTimeout = 250;			// ms
static const bigtime_t kRetryAfter = 1000000;	// us

const char*
GnomePointerSource::ExtensionFor(const std::string& shellVersion)
{
	// 45 made extensions modules: the builds differ from there on.
	return atoi(shellVersion.c_str()) >= 45 ? "pointer@orphix"
											: "pointer-gnome43@orphix";
}


GnomePointerSource::GnomePointerSource()
	:
	fRetryAt(0)
{
}


std::string
GnomePointerSource::Trouble() const
{
	std::lock_guard<std::mutex> held(fLock);
	return fTrouble;
}


bool
GnomePointerSource::_Ask(BPoint* where)
{
	GError* failure = NULL;
	// Sent to the name the shell holds: the bus delivers it to the shell
	// and to no one else.
	GVariant* reply = g_dbus_connection_call_sync(fBus.Connection(), kShell,
		kPath, kInterface, "GetPosition", NULL, G_VARIANT_TYPE("(ii)"),
		G_DBUS_CALL_FLAGS_NO_AUTO_START, kAnswerTimeout, NULL, &failure);
	if (reply != NULL) {
		gint32 x = 0;
		gint32 y = 0;
		g_variant_get(reply, "(ii)", &x, &y);
		g_variant_unref(reply);
		fTrouble.clear();
		*where = BPoint(x, y);
		return true;
	}
	bool missing = g_error_matches(failure, G_DBUS_ERROR,
					   G_DBUS_ERROR_UNKNOWN_METHOD)
		|| g_error_matches(failure, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT)
		|| g_error_matches(failure, G_DBUS_ERROR,
			G_DBUS_ERROR_UNKNOWN_INTERFACE);
	if (missing)
		fTrouble = fHowToEnable;
	else if (g_error_matches(failure, G_DBUS_ERROR,
				 G_DBUS_ERROR_NAME_HAS_NO_OWNER)
		|| g_error_matches(failure, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN))
		fTrouble = "GNOME Shell is not on the session bus";
	else {
		g_dbus_error_strip_remote_error(failure);
		fTrouble = std::string("GNOME Shell does not tell where the pointer "
							   "is (")
			+ failure->message + ")";
	}
	g_clear_error(&failure);
	fRetryAt = system_time() + kRetryAfter;
	return false;
}


bool
GnomePointerSource::Start()
{
	std::lock_guard<std::mutex> held(fLock);
	std::string error;
	if (!fBus.Open(&error)) {
		fTrouble = "GNOME Shell cannot be asked where the pointer is: " + error;
		return false;
	}
	std::string version;
	GVariant* reply = g_dbus_connection_call_sync(fBus.Connection(), kShell,
		"/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get",
		g_variant_new("(ss)", kShell, "ShellVersion"), G_VARIANT_TYPE("(v)"),
		G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, NULL, NULL);
	if (reply != NULL) {
		GVariant* value = NULL;
		g_variant_get(reply, "(v)", &value);
		if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
			version = g_variant_get_string(value, NULL);
		g_variant_unref(value);
		g_variant_unref(reply);
	}
	fHowToEnable = std::string(
					   "to follow the pointer on GNOME, enable orphix's "
					   "Shell extension with 'gnome-extensions enable ")
		+ ExtensionFor(version)
		+ "' (GNOME sees a newly installed extension "
		  "only after logging in again)";
	BPoint where;
	return _Ask(&where);
}


bool
GnomePointerSource::Read(BPoint* where, uint32*)
{
	std::lock_guard<std::mutex> held(fLock);
	if (fBus.Connection() == nullptr
		|| (!fTrouble.empty() && system_time() < fRetryAt))
		return false;
	BPoint at;
	if (!_Ask(&at))
		return false;
	if (where != NULL)
		*where = at;
	return true;
}

}	// namespace BPrivate
