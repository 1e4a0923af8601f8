#include "KWinPointerSource.h"

#include <gio/gio.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace BPrivate {

const char* const KWinPointerSource::kPath = "/org/orphix/Pointer";
const char* const KWinPointerSource::kInterface = "org.orphix.Pointer";
const char* const KWinPointerSource::kPluginName = "orphix-pointer";

static const char* const kKWin = "org.kde.KWin";
// Loading a script makes KWin read and compile it: more than a plain call.
static const int kCallTimeout = 5000;

struct KWinPointerSource::State {
	std::mutex		lock;
	std::string		kwin;		// KWin's unique name: the one sender heard
	BPoint			where;
	bool			heard = false;
	std::string		trouble;
};

// What KWin's script engine gives: the pointer at most every 40 ms while
// it moves, and once at the start.
static const char kScript[] =
	R"(// Tells orphix where the pointer is, while it moves.
var service = "@SERVICE@";
var pending = false;
var timer = new QTimer();
timer.interval = 40;
timer.singleShot = true;
function tell() {
	var at = workspace.cursorPos;
	callDBus(service, "@PATH@", "@INTERFACE@", "Moved", at.x, at.y);
}
timer.timeout.connect(function () {
	pending = false;
	tell();
});
// The timer's own state is not seen by every version's scripts.
workspace.cursorPosChanged.connect(function () {
	if (!pending) {
		pending = true;
		timer.start();
	}
});
tell();
)";

static void
replace_all(std::string& text, const std::string& from, const std::string& to)
{
	for (size_t at = text.find(from); at != std::string::npos;
		 at = text.find(from, at + to.size()))
		text.replace(at, from.size(), to);
}


std::string
KWinPointerSource::ScriptFor(const std::string& service)
{
	std::string text = kScript;
	replace_all(text, "@SERVICE@", service);
	replace_all(text, "@PATH@", kPath);
	replace_all(text, "@INTERFACE@", kInterface);
	return text;
}


// A unique bus name, ":1.42": nothing else goes into the script's text.
static bool
is_unique_name(const std::string& name)
{
	if (name.size() < 2 || name[0] != ':')
		return false;
	for (size_t i = 1; i < name.size(); i++) {
		if (!(name[i] >= '0' && name[i] <= '9') && name[i] != '.')
			return false;
	}
	return true;
}


static bool
number_at(GVariant* body, gsize index, double* value)
{
	GVariant* child = g_variant_get_child_value(body, index);
	bool ok = true;
	if (g_variant_is_of_type(child, G_VARIANT_TYPE_INT32))
		*value = g_variant_get_int32(child);
	else if (g_variant_is_of_type(child, G_VARIANT_TYPE_DOUBLE))
		*value = g_variant_get_double(child);
	else if (g_variant_is_of_type(child, G_VARIANT_TYPE_INT64))
		*value = (double)g_variant_get_int64(child);
	else if (g_variant_is_of_type(child, G_VARIANT_TYPE_UINT32))
		*value = g_variant_get_uint32(child);
	else
		ok = false;
	g_variant_unref(child);
	return ok && *value > -1e6 && *value < 1e6;
}


// The filter is handed only a number: what it stands for is kept here,
// under a lock of ours, so that nothing passes between the threads through
// GLib's own locks alone (which a thread checker cannot see).
static std::mutex sFilterLock;
static std::map<guint, std::shared_ptr<KWinPointerSource::State>> sFilterStates;
static guint sNextFilter = 1;

// On GDBus's own thread, for every message that comes in: the script's
// calls are answered here, as they cost nothing more to take than this.
static GDBusMessage*
filter_messages(GDBusConnection* connection, GDBusMessage* message,
	gboolean incoming, gpointer data)
{
	if (!incoming)
		return message;
	std::shared_ptr<KWinPointerSource::State> state;
	{
		std::lock_guard<std::mutex> held(sFilterLock);
		auto found = sFilterStates.find(GPOINTER_TO_UINT(data));
		if (found == sFilterStates.end())
			return message;
		state = found->second;
	}
	const gchar* sender = g_dbus_message_get_sender(message);
	const gchar* member = g_dbus_message_get_member(message);
	GVariant* body = g_dbus_message_get_body(message);
	GDBusMessageType type = g_dbus_message_get_message_type(message);

	if (type == G_DBUS_MESSAGE_TYPE_SIGNAL && sender != NULL
		&& strcmp(sender, "org.freedesktop.DBus") == 0 && member != NULL
		&& strcmp(member, "NameOwnerChanged") == 0 && body != NULL
		&& g_variant_is_of_type(body, G_VARIANT_TYPE("(sss)"))) {
		const gchar* name;
		const gchar* owner;
		g_variant_get(body, "(&s&s&s)", &name, NULL, &owner);
		if (strcmp(name, kKWin) == 0) {
			std::lock_guard<std::mutex> held(state->lock);
			if (owner != state->kwin && !state->kwin.empty()) {
				state->trouble = "KWin left the session bus, and with it the "
								 "script that told where the pointer is";
			}
		}
		return message;
	}

	const gchar* path = g_dbus_message_get_path(message);
	const gchar* interface = g_dbus_message_get_interface(message);
	if (type != G_DBUS_MESSAGE_TYPE_METHOD_CALL || path == NULL
		|| strcmp(path, KWinPointerSource::kPath) != 0 || interface == NULL
		|| strcmp(interface, KWinPointerSource::kInterface) != 0)
		return message;

	GDBusMessage* reply;
	double x = 0;
	double y = 0;
	bool fromKWin;
	{
		std::lock_guard<std::mutex> held(state->lock);
		fromKWin = sender != NULL && !state->kwin.empty()
			&& state->kwin == sender;
	}
	if (!fromKWin) {
		// Anyone on the bus could call; only KWin knows where the pointer is.
		reply = g_dbus_message_new_method_error(message,
			"org.freedesktop.DBus.Error.AccessDenied",
			"only KWin tells where the pointer is");
	} else if (member == NULL || strcmp(member, "Moved") != 0 || body == NULL
		|| g_variant_n_children(body) != 2 || !number_at(body, 0, &x)
		|| !number_at(body, 1, &y)) {
		reply = g_dbus_message_new_method_error(message,
			"org.freedesktop.DBus.Error.InvalidArgs", "expected Moved(x, y)");
	} else {
		{
			std::lock_guard<std::mutex> held(state->lock);
			state->where = BPoint((float)x, (float)y);
			state->heard = true;
		}
		reply = g_dbus_message_new_method_reply(message);
	}
	if ((g_dbus_message_get_flags(message)
			& G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED)
		== 0)
		g_dbus_connection_send_message(connection, reply,
			G_DBUS_SEND_MESSAGE_FLAGS_NONE, NULL, NULL);
	g_object_unref(reply);
	g_object_unref(message);
	return NULL;
}


static void
forget_state(gpointer data)
{
	std::lock_guard<std::mutex> held(sFilterLock);
	sFilterStates.erase(GPOINTER_TO_UINT(data));
}


KWinPointerSource::KWinPointerSource()
	:
	fState(std::make_shared<State>()),
	fFilter(0),
	fLoaded(false)
{
}


KWinPointerSource::~KWinPointerSource()
{
	if (fLoaded) {
		GVariant* reply = NULL;
		_Call("unloadScript", g_variant_new("(s)", kPluginName), "(b)",
			(void**)&reply, NULL);
		if (reply != NULL)
			g_variant_unref(reply);
	}
	if (fFilter != 0)
		g_dbus_connection_remove_filter(fBus.Connection(), fFilter);
	if (!fScript.empty())
		unlink(fScript.c_str());
	if (!fFolder.empty())
		rmdir(fFolder.c_str());
}


bool
KWinPointerSource::_Fail(const std::string& why)
{
	std::lock_guard<std::mutex> held(fState->lock);
	fState->trouble = why;
	return false;
}


std::string
KWinPointerSource::Trouble() const
{
	std::lock_guard<std::mutex> held(fState->lock);
	return fState->trouble;
}


bool
KWinPointerSource::Read(BPoint* where, uint32*)
{
	std::lock_guard<std::mutex> held(fState->lock);
	if (!fState->heard || !fState->trouble.empty())
		return false;
	if (where != NULL)
		*where = fState->where;
	return true;
}


bool
KWinPointerSource::_Call(const char* method, void* parameters,
	const char* replyType, void** reply, std::string* error)
{
	GError* failure = NULL;
	GVariant* result = g_dbus_connection_call_sync(fBus.Connection(), kKWin,
		"/Scripting", "org.kde.kwin.Scripting", method, (GVariant*)parameters,
		replyType != NULL ? G_VARIANT_TYPE(replyType) : NULL,
		G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeout, NULL, &failure);
	if (result == NULL) {
		if (error != NULL) {
			g_dbus_error_strip_remote_error(failure);
			*error = failure->message;
		}
		g_clear_error(&failure);
		return false;
	}
	if (reply != NULL)
		*reply = result;
	else
		g_variant_unref(result);
	return true;
}


// A folder of our own, so that no one else's file is taken for the script.
std::string
KWinPointerSource::_WriteScript(const std::string& text)
{
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	std::string base = runtime != NULL && runtime[0] == '/' ? runtime : "/tmp";
	std::string folder = base + "/orphix-kwin-XXXXXX";
	if (mkdtemp(folder.data()) == NULL)
		return "";
	fFolder = folder;
	std::string path = folder + "/pointer.js";
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (fd < 0)
		return "";
	fScript = path;
	size_t done = 0;
	while (done < text.size()) {
		ssize_t wrote = write(fd, text.data() + done, text.size() - done);
		if (wrote < 0 && errno == EINTR)
			continue;
		if (wrote <= 0) {
			close(fd);
			return "";
		}
		done += wrote;
	}
	return close(fd) == 0 ? path : "";
}


bool
KWinPointerSource::Start()
{
	std::string error;
	if (!fBus.Open(&error))
		return _Fail("KWin cannot be asked where the pointer is: " + error);
	std::string unique = fBus.UniqueName();
	if (!is_unique_name(unique))
		return _Fail("KWin cannot be asked where the pointer is: odd bus name");

	// Listening first: the script's first call may come at once.
	guint key;
	{
		std::lock_guard<std::mutex> held(sFilterLock);
		key = sNextFilter++;
		sFilterStates[key] = fState;
	}
	fFilter = g_dbus_connection_add_filter(fBus.Connection(), filter_messages,
		GUINT_TO_POINTER(key), forget_state);
	GVariant* added = g_dbus_connection_call_sync(fBus.Connection(),
		"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
		"AddMatch",
		g_variant_new("(s)",
			"type='signal',sender='org.freedesktop."
			"DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
			"arg0='org.kde.KWin'"),
		NULL, G_DBUS_CALL_FLAGS_NONE, kCallTimeout, NULL, NULL);
	if (added != NULL)
		g_variant_unref(added);
	std::string kwin = fBus.OwnerOf(kKWin);
	if (kwin.empty())
		return _Fail("KWin is not on the session bus");
	{
		std::lock_guard<std::mutex> held(fState->lock);
		fState->kwin = kwin;
	}

	std::string path = _WriteScript(ScriptFor(unique));
	if (path.empty()) {
		return _Fail(std::string("the script for KWin cannot be written: ")
			+ strerror(errno));
	}
	// One left by a run that could not unload it would push to nobody.
	_Call("unloadScript", g_variant_new("(s)", kPluginName), "(b)", NULL, NULL);
	GVariant* reply = NULL;
	if (!_Call("loadScript", g_variant_new("(ss)", path.c_str(), kPluginName),
			"(i)", (void**)&reply, &error))
		return _Fail("KWin did not load the script: " + error);
	gint32 id = -1;
	g_variant_get(reply, "(i)", &id);
	g_variant_unref(reply);
	if (id < 0)
		return _Fail("KWin did not load the script");
	fLoaded = true;
	if (!_Call("start", NULL, NULL, NULL, &error))
		return _Fail("KWin did not start the script: " + error);
	return true;
}

}	// namespace BPrivate
