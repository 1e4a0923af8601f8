/*
 * Plays the desktop's side of OpenFile for a chooser under test. Start() takes the portal's name
 * and registers an object whose calls land in _Called, which records the question, takes the next
 * queued answer and sends it as a Response signal before or after the method's reply. The queue
 * and the list of questions are shared between the test and these callbacks, so both sides take
 * fLock.
 */
#include "StandInPortal.h"

#include <chrono>

namespace {

const char* const kPortalName = "org.freedesktop.portal.Desktop";
const char* const kPortalPath = "/org/freedesktop/portal/desktop";
const char* const kPortalXml =
	"<node><interface name='org.freedesktop.portal.FileChooser'>"
	"<method name='OpenFile'><arg type='s' direction='in'/>"
	"<arg type='s' direction='in'/><arg type='a{sv}' direction='in'/>"
	"<arg type='o' direction='out'/></method>"
	"</interface></node>";

}	// namespace


bool
StandInPortal::Start(const std::string& address, std::string* error)
{
	fBus = SessionBus::ConnectTo(address, *error);
	if (!fBus)
		return false;
	fBus->OwnName(kPortalName, [this](bool held) {
		std::lock_guard<std::mutex> guard(fLock);
		fOwned = held;
		fOwnedChanged.notify_all();
	});
	bool owned;
	{
		// The lock ends with this block, before Run(), because the name callback and _Called take
		// it too.
		std::unique_lock<std::mutex> guard(fLock);
		owned = fOwnedChanged.wait_for(guard, std::chrono::seconds(10),
			[this] { return fOwned; });
	}
	// GDBus delivers an object's calls in the main context of the thread that registered it, so
	// registering inside Run() decides where _Called runs.
	fBus->Run([&] {
		GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kPortalXml, nullptr);
		static const GDBusInterfaceVTable vtable = {_Called, nullptr, nullptr,
			{nullptr}};
		fObject = g_dbus_connection_register_object(fBus->Connection(),
			kPortalPath, node->interfaces[0], &vtable, this, nullptr, nullptr);
		g_dbus_node_info_unref(node);
	});
	if (!owned)
		*error = "cannot own the portal's name";
	else if (fObject == 0)
		*error = "cannot export the portal";
	return owned && fObject != 0;
}


StandInPortal::~StandInPortal()
{
	// The registration carries this as its data, so it is removed while the members _Called uses
	// still exist.
	if (fBus && fObject != 0) {
		fBus->Run([this] {
			g_dbus_connection_unregister_object(fBus->Connection(), fObject);
		});
	}
}


void
StandInPortal::Queue(const Answer& answer)
{
	std::lock_guard<std::mutex> guard(fLock);
	fAnswers.push_back(answer);
}


std::vector<StandInPortal::Question>
StandInPortal::Questions()
{
	std::lock_guard<std::mutex> guard(fLock);
	return fQuestions;
}


void
StandInPortal::_Called(GDBusConnection* connection, const gchar* sender,
	const gchar*, const gchar*, const gchar*, GVariant* parameters,
	GDBusMethodInvocation* invocation, gpointer data)
{
	StandInPortal* portal = static_cast<StandInPortal*>(data);
	Question question;
	question.sender = sender;
	const char* parent;
	const char* title;
	GVariant* options;
	g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
	question.parent = parent;
	question.title = title;
	// A lookup that finds no such key, or another type, leaves flag alone and returns false, so
	// the question keeps its default.
	gboolean flag;
	if (g_variant_lookup(options, "multiple", "b", &flag))
		question.multiple = flag;
	if (g_variant_lookup(options, "directory", "b", &flag))
		question.directory = flag;
	GVariant* filters = g_variant_lookup_value(options, "filters",
		G_VARIANT_TYPE("a(sa(us))"));
	question.filters = filters != nullptr && g_variant_n_children(filters) > 0;
	if (filters != nullptr)
		g_variant_unref(filters);
	// Stays "t" if the caller sent no token. A found one is borrowed from options, so the handle
	// is built before options is released.
	const char* token = "t";
	g_variant_lookup(options, "handle_token", "&s", &token);
	std::string name;
	// The path is made from the caller's unique name without its colon and with dots replaced:
	// ":1.42" and token "abc" end in "/request/1_42/abc".
	for (const char* c = sender + 1; *c != '\0'; c++)
		name += *c == '.' ? '_' : *c;
	question.handle = std::string(kPortalPath) + "/request/" + name + "/"
		+ token;
	g_variant_unref(options);

	Answer answer{2, {}};
	{
		std::lock_guard<std::mutex> guard(portal->fLock);
		if (!portal->fAnswers.empty()) {
			answer = portal->fAnswers.front();
			portal->fAnswers.pop_front();
		}
		// Replaced before the question is stored, so Questions() shows the path really used:
		// "old1" the first time, then "old2".
		if (answer.ownPath) {
			question.handle = std::string(kPortalPath) + "/request/old"
				+ std::to_string(++portal->fOwnPaths);
		}
		portal->fQuestions.push_back(question);
	}
	// An older portal answers on its own path, which the caller learns
	// from the reply: the reply goes first then, and the answer a moment
	// later, as a user's would.
	if (answer.ownPath) {
		g_dbus_method_invocation_return_value(invocation,
			g_variant_new("(o)", question.handle.c_str()));
		// Returning a value uses up the invocation; null keeps the end of the method from replying
		// twice.
		invocation = nullptr;
	}
	if (!answer.never) {
		GVariantBuilder uris;
		g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
		for (const std::string& uri : answer.uris)
			g_variant_builder_add(&uris, "s", uri.c_str());
		GVariantBuilder results;
		g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
		g_variant_builder_add(&results, "{sv}", "uris",
			g_variant_builder_end(&uris));
		// Owns copies of the strings, as a delayed send runs after this call and its locals are
		// gone.
		struct Response {
			GDBusConnection* connection;
			std::string sender;
			std::string handle;
			GVariant* parameters;
		};
		// Sinking the floating reference makes it ours, so the parameters outlive the emit and are
		// released in send.
		Response* response = new Response{connection, sender, question.handle,
			g_variant_ref_sink(
				g_variant_new("(ua{sv})", answer.response, &results))};
		auto send = [](gpointer data) -> gboolean {
			Response* response = static_cast<Response*>(data);
			g_dbus_connection_emit_signal(response->connection,
				response->sender.c_str(), response->handle.c_str(),
				"org.freedesktop.portal.Request", "Response",
				response->parameters, nullptr);
			g_variant_unref(response->parameters);
			delete response;
			return G_SOURCE_REMOVE;
		};
		if (answer.ownPath) {
			// The 200 ms let the caller learn the path from the reply before the signal goes out
			// on it.
			GSource* later = g_timeout_source_new(200);
			g_source_set_callback(later, send, response, nullptr);
			g_source_attach(later, g_main_context_get_thread_default());
			g_source_unref(later);
		} else
			send(response);
	}
	if (invocation != nullptr) {
		g_dbus_method_invocation_return_value(invocation,
			g_variant_new("(o)", question.handle.c_str()));
	}
}
