/*
 * Asks the desktop portal to show its file dialog and turns the answer into a BMessage of entry
 * refs for the asker. Choose fills a Request and posts it to the bus thread, which subscribes to
 * the expected Response signal and then calls OpenFile. Two events follow in either order, the
 * call's reply in Called and the user's answer in Responded, and the Request deletes itself once
 * both are in. State is shared by the chooser and its requests, so a late callback can still see
 * that the chooser has closed.
 */
#include "session/PortalFileChooser.h"

#include "session/SessionBus.h"
#include "shared/InputFile.h"
#include "shared/MusicFileNames.h"

#include <Entry.h>
#include <Message.h>
#include <Messenger.h>

#include <gio/gio.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>

const char* const PortalFileChooser::kPortalName =
	"org.freedesktop.portal.Desktop";

namespace {

const char* const kPortalPath = "/org/freedesktop/portal/desktop";
const char* const kChooserInterface = "org.freedesktop.portal.FileChooser";
const char* const kRequestInterface = "org.freedesktop.portal.Request";
const char* const kRequestPrefix = "/org/freedesktop/portal/desktop/request/";

// First field of the Response signal. Values other than these two end the question with a warning.
enum {
	kResponseChosen = 0,
	kResponseCancelled = 1
};


// Glob patterns match letter case as written: both cases are offered.
void
AddPatterns(GVariantBuilder* patterns,
	const std::vector<std::string>& extensions)
{
	for (const std::string& extension : extensions) {
		std::string upper = extension;
		// toupper is undefined for negative values, hence the cast. "ogg" becomes "OGG", which
		// gives the patterns "*.ogg" and "*.OGG".
		for (char& c : upper)
			c = (char)toupper((unsigned char)c);
		g_variant_builder_add(patterns, "(us)", 0u, ("*." + extension).c_str());
		g_variant_builder_add(patterns, "(us)", 0u, ("*." + upper).c_str());
	}
}


GVariant*
Filter(const char* name, const std::vector<std::vector<std::string>>& kinds)
{
	GVariantBuilder patterns;
	g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
	for (const std::vector<std::string>& extensions : kinds)
		AddPatterns(&patterns, extensions);
	// g_variant_new ends the builder through its pointer, so it must not be ended here as well.
	// The result is floating: the container it is added to takes it over.
	return g_variant_new("(sa(us))", name, &patterns);
}


// What the desktop is to show: several songs or playlists, or one folder.
GVariant*
Options(FileChooser::Purpose purpose, const std::string& token)
{
	GVariantBuilder options;
	g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
	// Must be the same token PredictedHandle is given, or the subscription waits on the wrong
	// path.
	g_variant_builder_add(&options, "{sv}", "handle_token",
		g_variant_new_string(token.c_str()));
	g_variant_builder_add(&options, "{sv}", "modal",
		g_variant_new_boolean(true));
	bool folder = purpose == FileChooser::kFolder;
	g_variant_builder_add(&options, "{sv}", "multiple",
		g_variant_new_boolean(!folder));
	g_variant_builder_add(&options, "{sv}", "directory",
		g_variant_new_boolean(folder));
	g_variant_builder_add(&options, "{sv}", "accept_label",
		g_variant_new_string(folder ? "Add" : "Open"));
	if (!folder) {
		const std::vector<std::string>& audio =
			MusicFileNames::AudioExtensions();
		const std::vector<std::string>& playlists =
			MusicFileNames::PlaylistExtensions();
		GVariantBuilder filters;
		g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
		GVariant* both = Filter("Music and playlists", {audio, playlists});
		g_variant_builder_add_value(&filters, both);
		g_variant_builder_add_value(&filters, Filter("Music", {audio}));
		g_variant_builder_add_value(&filters, Filter("Playlists", {playlists}));
		g_variant_builder_add(&options, "{sv}", "filters",
			g_variant_builder_end(&filters));
		// Has to equal an entry of the list above, so it is built from the same name and kinds.
		g_variant_builder_add(&options, "{sv}", "current_filter",
			Filter("Music and playlists", {audio, playlists}));
	}
	return g_variant_builder_end(&options);
}


// The request path the portal will use, from our unique name and the token:
// subscribing to it before the call means no answer can come too early.
std::string
PredictedHandle(GDBusConnection* connection, const std::string& token)
{
	const char* unique = g_dbus_connection_get_unique_name(connection);
	std::string sender;
	// The portal drops the colon and turns dots into underscores: ":1.42" with token "orphix1"
	// ends in "request/1_42/orphix1".
	for (const char* c = unique != nullptr ? unique : ""; *c != '\0'; c++) {
		if (*c == ':')
			continue;
		sender += *c == '.' ? '_' : *c;
	}
	return kRequestPrefix + sender + "/" + token;
}


// A desktop without the portal says so at once with one of these.
bool
NoPortal(const GError* error)
{
	return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
		|| g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)
		|| g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)
		|| g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE)
		|| g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT);
}


// A local path for a file:// URI, or empty with the reason said.
std::string
LocalPath(const char* uri)
{
	char* scheme = g_uri_parse_scheme(uri);
	bool file = scheme != nullptr && g_ascii_strcasecmp(scheme, "file") == 0;
	g_free(scheme);
	if (!file) {
		fprintf(stderr, "orphix: %s: not a local file; skipped\n",
			EscapedBytes(uri).c_str());
		return "";
	}
	char* host = nullptr;
	char* name = g_filename_from_uri(uri, &host, nullptr);
	std::string path = name != nullptr ? name : "";
	bool local = host == nullptr || g_ascii_strcasecmp(host, "localhost") == 0;
	g_free(name);
	g_free(host);
	if (path.empty() || !local) {
		fprintf(stderr, "orphix: %s: %s; skipped\n", EscapedBytes(uri).c_str(),
			path.empty() ? "not a file name" : "on another computer");
		return "";
	}
	return path;
}

}	// namespace


// Touched only on the bus thread.
struct PortalFileChooser::State {
	// Borrowed from the SessionBus, which has to outlive the chooser.
	GDBusConnection*	connection = nullptr;
	bool				closed = false;
	// Counts the questions, so that two requests of one chooser never share a token or a handle.
	uint32				asked = 0;
	// Requests own themselves and leave this set in their destructor; the set is there for the
	// chooser to find them when it goes.
	std::set<Request*>	requests;
};


// One question: alive until both the call's reply and the answer came (or
// the call failed, or the chooser went).
struct PortalFileChooser::Request {
	std::shared_ptr<State> state;
	BMessenger			target;
	BMessage			chosen;
	BMessage			unavailable;
	// The path now subscribed to: first the predicted one, then the portal's own if that differs.
	std::string			handle;
	guint				subscription = 0;
	GCancellable*		cancellable = nullptr;
	bool				replied = false;
	bool				answered = false;

	~Request()
	{
		// Once closed is set, the chooser's destructor has already dropped the subscription, and
		// the connection may be gone.
		if (subscription != 0 && !state->closed)
			g_dbus_connection_signal_unsubscribe(state->connection, subscription);
		g_clear_object(&cancellable);
		state->requests.erase(this);
	}

	void Subscribe(const std::string& path)
	{
		if (subscription != 0)
			g_dbus_connection_signal_unsubscribe(state->connection, subscription);
		handle = path;
		// Only the portal's own answer counts, from whoever holds its name.
		subscription = g_dbus_connection_signal_subscribe(state->connection,
			kPortalName, kRequestInterface, "Response", handle.c_str(),
			nullptr, G_DBUS_SIGNAL_FLAGS_NONE, Responded, this, nullptr);
	}

	void EndIfDone()
	{
		// May delete the request, so callers do this last and touch nothing of it afterwards.
		if (replied && answered)
			delete this;
	}

	static void Called(GObject* source, GAsyncResult* result, gpointer data)
	{
		Request* request = static_cast<Request*>(data);
		GError* error = nullptr;
		GVariant* reply = g_dbus_connection_call_finish(
			G_DBUS_CONNECTION(source), result, &error);
		request->replied = true;
		// The chooser went while the call was under way: the asker is told nothing, not even that
		// the portal is unavailable.
		if (request->state->closed) {
			g_clear_error(&error);
			if (reply != nullptr)
				g_variant_unref(reply);
			delete request;
			return;
		}
		// Without a handle no answer can follow, so the request ends here instead of waiting for
		// both halves.
		if (reply == nullptr) {
			if (!NoPortal(error)) {
				g_dbus_error_strip_remote_error(error);
				fprintf(stderr,
					"orphix: warning: the desktop's file chooser failed (%s); "
					"using the player's own\n",
					EscapedBytes(error->message).c_str());
			}
			g_clear_error(&error);
			BMessage unavailable(request->unavailable);
			request->target.SendMessage(&unavailable);
			delete request;
			return;
		}
		// Points into reply, so the reply is released only after Subscribe has copied the path.
		const char* handle = nullptr;
		g_variant_get(reply, "(&o)", &handle);
		// An older portal makes a path of its own.
		if (!request->answered && handle != nullptr
			&& request->handle != handle)
			request->Subscribe(handle);
		g_variant_unref(reply);
		request->EndIfDone();
	}

	static void Responded(GDBusConnection*, const gchar*, const gchar*,
		const gchar*, const gchar*, GVariant* parameters, gpointer data)
	{
		Request* request = static_cast<Request*>(data);
		// The type is checked first because g_variant_get requires a matching format. A malformed
		// signal leaves the request waiting.
		if (request->answered || request->state->closed
			|| !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
			return;
		// If the answer overtakes the call's reply, the request stays alive for Called, which then
		// neither subscribes again nor waits.
		request->answered = true;
		guint32 response = 0;
		GVariant* results = nullptr;
		g_variant_get(parameters, "(u@a{sv})", &response, &results);
		if (response == kResponseChosen)
			request->_Chosen(results);
		else if (response != kResponseCancelled) {
			fprintf(stderr,
				"orphix: warning: the desktop's file chooser ended without "
				"a choice\n");
		}
		g_variant_unref(results);
		request->EndIfDone();
	}

	void _Chosen(GVariant* results)
	{
		// The array is ours to free, but its strings belong to results, so they are used before
		// Responded releases it.
		const gchar** uris = nullptr;
		if (!g_variant_lookup(results, "uris", "^a&s", &uris))
			return;
		BMessage message(chosen);
		bool any = false;
		for (const gchar** uri = uris; *uri != nullptr; uri++) {
			std::string path = LocalPath(*uri);
			entry_ref ref;
			if (path.empty())
				continue;
			if (get_ref_for_path(path.c_str(), &ref) != B_OK) {
				fprintf(stderr, "orphix: %s: cannot open: no such folder\n",
					EscapedBytes(path).c_str());
				continue;
			}
			message.AddRef("refs", &ref);
			any = true;
		}
		g_free(uris);
		// Entries that could not be used were skipped one by one; with none left the asker gets no
		// message.
		if (any)
			target.SendMessage(&message);
	}
};


PortalFileChooser::PortalFileChooser(SessionBus& bus)
	:
	fBus(bus),
	fState(new State)
{
	fState->connection = bus.Connection();
}


PortalFileChooser::~PortalFileChooser()
{
	// Run waits for the bus thread, so no callback is still using the chooser when its members go.
	std::shared_ptr<State> state = fState;
	fBus.Run([state] {
		// What is still asked ends with its call's reply, which sees this.
		for (Request* request : state->requests) {
			if (request->subscription != 0) {
				g_dbus_connection_signal_unsubscribe(state->connection,
					request->subscription);
				request->subscription = 0;
			}
			// The cancelled call finishes in a later turn of the loop, so Called does not erase
			// from the set while it is being walked.
			g_cancellable_cancel(request->cancellable);
		}
		// Also stops a question that was posted but has not run yet: it finds this set and deletes
		// itself.
		state->closed = true;
	});
}


void
PortalFileChooser::Choose(Purpose purpose, const std::string& parentWindow,
	const BMessenger& target, const BMessage& chosen,
	const BMessage& unavailable)
{
	// Filled in before Post and left alone by this thread afterwards; from then on it belongs to
	// the bus thread.
	Request* request = new Request;
	request->state = fState;
	request->target = target;
	request->chosen = chosen;
	request->unavailable = unavailable;
	std::string title = purpose == kFolder ? "Add Folder" : "Open";
	fBus.Post([request, purpose, parentWindow, title] {
		State& state = *request->state;
		if (state.closed) {
			delete request;
			return;
		}
		state.requests.insert(request);
		std::string token = "orphix" + std::to_string(++state.asked);
		// The order matters: subscribed first, called second, so even an immediate answer is
		// heard.
		request->Subscribe(PredictedHandle(state.connection, token));
		request->cancellable = g_cancellable_new();
		// The reply carries just the request's handle, so the default timeout (-1) does not limit
		// how long the user takes to choose.
		g_dbus_connection_call(state.connection, kPortalName, kPortalPath,
			kChooserInterface, "OpenFile",
			g_variant_new("(ss@a{sv})", parentWindow.c_str(), title.c_str(),
				Options(purpose, token)),
			G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1,
			request->cancellable, Request::Called, request);
	});
}
