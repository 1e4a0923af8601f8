/*
 * Runs one GDBus connection on a thread of its own, with a private main context, and lets other
 * threads use it through plain C++ handlers. Work that touches the registry goes to that thread by
 * Run, which waits for it, while Post and CallAsync return at once; Call and EmitSignal use the
 * connection straight from the calling thread. Handlers are moved to the heap and handed to GLib
 * as user data, and the free functions below turn GLib's callbacks back into calls on them. The
 * registry keeps the ids still held, so the destructor can give them back before it closes the
 * connection and joins the thread.
 */
#include "session/SessionBus.h"

#include <cstdlib>
#include <set>
#include <unistd.h>

// GLib hands a posted task to the bus thread through its own locks, which
// the thread sanitizer cannot see in the uninstrumented library; say so.
#if defined(__SANITIZE_THREAD__)
#	include <sanitizer/tsan_interface.h>
// Pairs with the acquire in RunTask: what the posting thread wrote before Post counts as seen by
// the task.
#	define HANDED_TO_BUS_THREAD(task) __tsan_release(task)
#	define TAKEN_ON_BUS_THREAD(task) __tsan_acquire(task)
#else
#	define HANDED_TO_BUS_THREAD(task)
#	define TAKEN_ON_BUS_THREAD(task)
#endif

// GDBus ids of what this connection holds, touched only on the bus thread.
struct SessionBus::Registry {
	// An id leaves its set when it is released, so releasing it twice does nothing and the
	// destructor gives back just what remains.
	std::set<unsigned>	names;
	std::set<unsigned>	objects;
	std::set<unsigned>	subscriptions;
};


namespace {

// A destroy notify for GLib, which knows user data only as a void pointer. T must be the very type
// the data was created as.
template <typename T>
void
DeleteAs(gpointer data)
{
	delete static_cast<T*>(data);
}


// Takes over the error and frees it, after copying its text. Null is allowed and gives "unknown
// error".
std::string
TakeError(GError* error)
{
	std::string message = error != nullptr ? error->message : "unknown error";
	g_clear_error(&error);
	return message;
}


// The pointer is valid only as long as text is. For a subscription null matches anything; for a
// call it means no destination.
const char*
OrNull(const std::string& text)
{
	return text.empty() ? nullptr : text.c_str();
}


gboolean
RunTask(gpointer data)
{
	TAKEN_ON_BUS_THREAD(data);
	(*static_cast<std::function<void()>*>(data))();
	// Makes the source run once; its destroy notify then deletes the function.
	return G_SOURCE_REMOVE;
}


// Answers the invocation exactly once on each path, since the return functions consume it. A
// callerMethod wins over a method when both are set.
void
MethodCalled(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
	const gchar* method, GVariant* parameters,
	GDBusMethodInvocation* invocation, gpointer data)
{
	auto* handlers = static_cast<SessionBus::Interface*>(data);
	if (!handlers->method && !handlers->callerMethod) {
		g_dbus_method_invocation_return_dbus_error(invocation,
			"org.freedesktop.DBus.Error.UnknownMethod", method);
		return;
	}
	SessionBus::Reply reply = handlers->callerMethod
		? handlers->callerMethod(sender != nullptr ? sender : "", method,
			parameters)
		: handlers->method(method, parameters);
	if (!reply.errorName.empty()) {
		// The value may still be floating: sinking it makes the reference ours, so that the unref
		// frees it.
		if (reply.value != nullptr)
			g_variant_unref(g_variant_ref_sink(reply.value));
		g_dbus_method_invocation_return_dbus_error(invocation,
			reply.errorName.c_str(), reply.errorMessage.c_str());
		return;
	}
	// A null value is an empty reply.
	g_dbus_method_invocation_return_value(invocation, reply.value);
}


GVariant*
PropertyRead(GDBusConnection*, const gchar*, const gchar*, const gchar*,
	const gchar* property, GError** error, gpointer data)
{
	auto* handlers = static_cast<SessionBus::Interface*>(data);
	GVariant* value = handlers->getProperty ? handlers->getProperty(property)
											: nullptr;
	// GDBus expects an error to be set whenever null is returned. An interface without getProperty
	// and a handler that does not know the name end alike.
	if (value == nullptr) {
		g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY,
			"no property %s", property);
	}
	return value;
}


gboolean
PropertyWritten(GDBusConnection*, const gchar*, const gchar*, const gchar*,
	const gchar* property, GVariant* value, GError** error, gpointer data)
{
	auto* handlers = static_cast<SessionBus::Interface*>(data);
	// A missing handler and one that refuses the value both reach the caller as InvalidArgs.
	if (handlers->setProperty && handlers->setProperty(property, value))
		return TRUE;
	g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
		"property %s cannot be set to that value", property);
	return FALSE;
}


// Shared by every exported object; what differs between them is the Interface passed as user data.
const GDBusInterfaceVTable kVTable = {MethodCalled, PropertyRead,
	PropertyWritten, {nullptr}};


void
NameAcquired(GDBusConnection*, const gchar*, gpointer data)
{
	auto* handler = static_cast<SessionBus::NameHandler*>(data);
	if (*handler)
		(*handler)(true);
}


// Also called when the name could not be had in the first place, so a handler may hear false
// without a true before it.
void
NameLost(GDBusConnection*, const gchar*, gpointer data)
{
	auto* handler = static_cast<SessionBus::NameHandler*>(data);
	if (*handler)
		(*handler)(false);
}


// The handler is called without a test, so it must not be empty. Null strings are replaced because
// a std::string cannot be made from null.
void
SignalHeard(GDBusConnection*, const gchar* sender, const gchar* path,
	const gchar* interfaceName, const gchar* signal, GVariant* parameters,
	gpointer data)
{
	(*static_cast<SessionBus::SignalHandler*>(data))(sender ? sender : "",
		path ? path : "", interfaceName ? interfaceName : "",
		signal ? signal : "", parameters);
}


void
CallFinished(GObject* source, GAsyncResult* result, gpointer data)
{
	// Takes the handler back from CallAsync and frees it on both paths below.
	std::unique_ptr<SessionBus::CallHandler> handler(
		static_cast<SessionBus::CallHandler*>(data));
	GError* error = nullptr;
	GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source),
		result, &error);
	if (reply == nullptr) {
		(*handler)(nullptr, TakeError(error));
		return;
	}
	(*handler)(reply, "");
	// The handler only borrows the reply and has to take a reference to keep it longer.
	g_variant_unref(reply);
}

}	// namespace


// The name must not be empty: a non-empty errorName is what makes MethodCalled answer with an
// error.
SessionBus::Reply
SessionBus::Reply::Error(const std::string& name, const std::string& message)
{
	Reply reply;
	reply.errorName = name;
	reply.errorMessage = message;
	return reply;
}


std::unique_ptr<SessionBus>
SessionBus::Connect(std::string& error)
{
	const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
	// Without an address this fails at once; no other way to find or start a bus is tried.
	if (address == nullptr || address[0] == '\0') {
		error = "no session bus: DBUS_SESSION_BUS_ADDRESS is not set";
		return nullptr;
	}
	return ConnectTo(address, error);
}


std::unique_ptr<SessionBus>
SessionBus::ConnectTo(const std::string& address, std::string& error)
{
	GError* failure = nullptr;
	// The connection tells of its end in the context it was made in: the
	// bus thread's.
	GMainContext* context = g_main_context_new();
	// Pushed only around the connecting, so that the caller's thread gets its own default context
	// back.
	g_main_context_push_thread_default(context);
	GDBusConnection* connection =
		g_dbus_connection_new_for_address_sync(address.c_str(),
			GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
				| G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
			nullptr, nullptr, &failure);
	g_main_context_pop_thread_default(context);
	if (connection == nullptr) {
		g_main_context_unref(context);
		error = "cannot reach the session bus at " + address + ": "
			+ TakeError(failure);
		return nullptr;
	}
	// A bus that goes away must not take the player with it.
	g_dbus_connection_set_exit_on_close(connection, FALSE);
	// The connection and the context now belong to the SessionBus, whose destructor releases them.
	return std::unique_ptr<SessionBus>(new SessionBus(connection, context));
}


SessionBus::SessionBus(GDBusConnection* connection, GMainContext* context)
	:
	fConnection(connection),
	fContext(context),
	fLoop(g_main_loop_new(fContext, FALSE)),
	fRegistry(std::make_unique<Registry>())
{
	// Connected before the thread starts, so an early end of the connection is not missed.
	fClosedSignal = g_signal_connect(fConnection, "closed", G_CALLBACK(_Closed),
		this);
	fThread = std::thread([this] { _Loop(); });
	std::unique_lock<std::mutex> lock(fLock);
	// Returns once the thread has stored its id, which IsBusThread needs. The predicate covers a
	// thread that was ready before this wait began.
	fStarted.wait(lock, [this] { return fRunning; });
}


// Must run on another thread than the bus thread, which it joins. Everything held is given back
// while the loop still runs, since Run depends on it.
SessionBus::~SessionBus()
{
	Run([this] {
		for (unsigned id : fRegistry->subscriptions)
			g_dbus_connection_signal_unsubscribe(fConnection, id);
		for (unsigned id : fRegistry->objects)
			g_dbus_connection_unregister_object(fConnection, id);
		for (unsigned id : fRegistry->names)
			g_bus_unown_name(id);
		fRegistry->subscriptions.clear();
		fRegistry->objects.clear();
		fRegistry->names.clear();
		// Dropped before the close below, so that _Closed is not called on an object being
		// destroyed.
		g_signal_handler_disconnect(fConnection, fClosedSignal);
	});
	// Signals and replies already queued still reach the bus.
	g_dbus_connection_flush_sync(fConnection, nullptr, nullptr);
	g_dbus_connection_close_sync(fConnection, nullptr, nullptr);
	g_main_loop_quit(fLoop);
	fThread.join();
	// Comes after the join, when the bus thread can no longer use the connection.
	g_object_unref(fConnection);
	// Anything the connection released last is freed here, now that no
	// thread runs the context.
	while (g_main_context_iteration(fContext, FALSE)) {
	}
	g_main_loop_unref(fLoop);
	g_main_context_unref(fContext);
}


void
SessionBus::_Loop()
{
	// GDBus delivers replies and signals to the default context of the thread that asked, so what
	// tasks start here comes back here.
	g_main_context_push_thread_default(fContext);
	// Posted rather than done directly, so the constructor goes on only when the loop is taking
	// tasks.
	Post([this] {
		std::lock_guard<std::mutex> lock(fLock);
		fThreadId = std::this_thread::get_id();
		fRunning = true;
		fStarted.notify_all();
	});
	g_main_loop_run(fLoop);
	// Works off what was still ready when the loop was told to quit, without waiting for more.
	while (g_main_context_iteration(fContext, FALSE)) {
	}
	g_main_context_pop_thread_default(fContext);
}


void
SessionBus::WhenClosed(std::function<void()> closed)
{
	// Set on the bus thread, where _Closed reads it, so it needs no lock.
	Run([&] { fWhenClosed = std::move(closed); });
}


void
SessionBus::_Closed(GDBusConnection*, gboolean remoteVanished, GError*,
	gpointer data)
{
	auto* bus = static_cast<SessionBus*>(data);
	// remoteVanished is false when this side closed the connection, and then nobody is told.
	if (remoteVanished && bus->fWhenClosed)
		bus->fWhenClosed();
}


std::string
SessionBus::UniqueName() const
{
	const char* name = g_dbus_connection_get_unique_name(fConnection);
	return name != nullptr ? name : "";
}


bool
SessionBus::IsBusThread() const
{
	// Needs no lock: the id is written once, before the constructor returns.
	return std::this_thread::get_id() == fThreadId;
}


void
SessionBus::Post(std::function<void()> task)
{
	// Tasks share one priority and so run in the order they were posted. On the bus thread itself
	// the task still waits for a later turn of the loop.
	GSource* source = g_idle_source_new();
	auto* posted = new std::function<void()>(std::move(task));
	HANDED_TO_BUS_THREAD(posted);
	g_source_set_callback(source, RunTask, posted,
		DeleteAs<std::function<void()>>);
	// The context takes its own reference and is woken if it sleeps, so ours can go right away.
	g_source_attach(source, fContext);
	g_source_unref(source);
}


void
SessionBus::Run(const std::function<void()>& task)
{
	// Waiting here for a task on the same thread would never end.
	if (IsBusThread()) {
		task();
		return;
	}
	std::mutex lock;
	std::condition_variable doneChanged;
	bool done = false;
	// Capturing by reference is sound because this function does not return before the task is
	// done.
	Post([&] {
		task();
		// Held across the notify, so the waiting thread cannot leave and destroy doneChanged while
		// it is in use.
		std::lock_guard<std::mutex> guard(lock);
		done = true;
		doneChanged.notify_all();
	});
	std::unique_lock<std::mutex> guard(lock);
	doneChanged.wait(guard, [&] { return done; });
}


bool
SessionBus::IsOwnUser(const std::string& uniqueName)
{
	// A synchronous call has a context of its own: it may wait on the bus
	// thread as well.
	GError* error = nullptr;
	GVariant* reply = g_dbus_connection_call_sync(fConnection,
		"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
		"GetConnectionUnixUser", g_variant_new("(s)", uniqueName.c_str()),
		G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
	// A name that has left the bus, or no answer within 2000 ms, counts as not our user.
	if (reply == nullptr) {
		g_error_free(error);
		return false;
	}
	guint32 uid = 0;
	g_variant_get(reply, "(u)", &uid);
	g_variant_unref(reply);
	return uid == (guint32)getuid();
}


SessionBus::Id
SessionBus::OwnName(const std::string& name, NameHandler handler)
{
	Id id = 0;
	Run([&] {
		// With no flags, a name someone else holds is queued for: the handler hears false now and
		// may hear true later. It runs on the bus thread, possibly before another thread calling
		// OwnName has the id.
		id = g_bus_own_name_on_connection(fConnection, name.c_str(),
			G_BUS_NAME_OWNER_FLAGS_NONE, NameAcquired, NameLost,
			new NameHandler(std::move(handler)), DeleteAs<NameHandler>);
		fRegistry->names.insert(id);
	});
	return id;
}


void
SessionBus::ReleaseName(Id id)
{
	Run([&] {
		// An id that is unknown or already released is ignored, as in Unexport and Unsubscribe.
		if (fRegistry->names.erase(id) > 0)
			g_bus_unown_name(id);
	});
}


SessionBus::Id
SessionBus::Export(const std::string& path, const std::string& introspectionXml,
	const std::string& interfaceName, Interface handlers, std::string& error)
{
	GError* failure = nullptr;
	GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspectionXml.c_str(),
		&failure);
	if (node == nullptr) {
		error = "bad interface description: " + TakeError(failure);
		return 0;
	}
	// Owned by node, which therefore has to stay until the object is registered.
	GDBusInterfaceInfo* info = g_dbus_node_info_lookup_interface(node,
		interfaceName.c_str());
	if (info == nullptr) {
		g_dbus_node_info_unref(node);
		error = "interface " + interfaceName + " is not described";
		return 0;
	}
	Id id = 0;
	Run([&] {
		// One Interface per export, freed by GLib with the registration. failure is written on the
		// bus thread and read below once Run has returned.
		id = g_dbus_connection_register_object(fConnection, path.c_str(), info,
			&kVTable, new Interface(std::move(handlers)), DeleteAs<Interface>,
			&failure);
		if (id != 0)
			fRegistry->objects.insert(id);
	});
	g_dbus_node_info_unref(node);
	// Zero stands for failure, for example when the path already has this interface.
	if (id == 0)
		error = "cannot export " + interfaceName + " at " + path + ": "
			+ TakeError(failure);
	return id;
}


void
SessionBus::Unexport(Id id)
{
	Run([&] {
		if (fRegistry->objects.erase(id) > 0)
			g_dbus_connection_unregister_object(fConnection, id);
	});
}


bool
SessionBus::EmitSignal(const std::string& path,
	const std::string& interfaceName, const std::string& signal,
	GVariant* parameters)
{
	// The null destination makes it a broadcast. True means the message was queued, not that
	// anyone received it; floating parameters are consumed.
	return g_dbus_connection_emit_signal(fConnection, nullptr, path.c_str(),
		interfaceName.c_str(), signal.c_str(), parameters, nullptr);
}


bool
SessionBus::EmitPropertiesChanged(const std::string& path,
	const std::string& interfaceName, GVariant* changed)
{
	// changed must be of type a{sv} and carry the new values; the empty list says that no property
	// was merely invalidated.
	return EmitSignal(path, "org.freedesktop.DBus.Properties",
		"PropertiesChanged",
		g_variant_new("(s@a{sv}@as)", interfaceName.c_str(), changed,
			g_variant_new_strv(nullptr, 0)));
}


SessionBus::Id
SessionBus::Subscribe(const std::string& sender,
	const std::string& interfaceName, const std::string& signal,
	const std::string& path, SignalHandler handler)
{
	Id id = 0;
	Run([&] {
		// Empty strings become null and match anything, so an empty sender hears the signal from
		// everyone.
		id = g_dbus_connection_signal_subscribe(fConnection, OrNull(sender),
			OrNull(interfaceName), OrNull(signal), OrNull(path), nullptr,
			G_DBUS_SIGNAL_FLAGS_NONE, SignalHeard,
			new SignalHandler(std::move(handler)), DeleteAs<SignalHandler>);
		fRegistry->subscriptions.insert(id);
	});
	return id;
}


void
SessionBus::Unsubscribe(Id id)
{
	Run([&] {
		if (fRegistry->subscriptions.erase(id) > 0)
			g_dbus_connection_signal_unsubscribe(fConnection, id);
	});
}


GVariant*
SessionBus::Call(const std::string& destination, const std::string& path,
	const std::string& interfaceName, const std::string& method,
	GVariant* parameters, int timeoutMs, std::string& error)
{
	GError* failure = nullptr;
	// Blocks the calling thread up to timeoutMs; on the bus thread that holds up tasks and
	// handlers too. The null reply type accepts any tuple, so the caller checks what it unpacks
	// and releases the reply.
	GVariant* reply = g_dbus_connection_call_sync(fConnection,
		OrNull(destination), path.c_str(), interfaceName.c_str(),
		method.c_str(), parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, timeoutMs,
		nullptr, &failure);
	if (reply == nullptr)
		error = TakeError(failure);
	return reply;
}


void
SessionBus::CallAsync(const std::string& destination, const std::string& path,
	const std::string& interfaceName, const std::string& method,
	GVariant* parameters, int timeoutMs, CallHandler handler)
{
	// The task runs later, so a floating value is made ours now; the matching unref follows once
	// the call has taken its own reference.
	if (parameters != nullptr)
		g_variant_ref_sink(parameters);
	auto* pending = new CallHandler(std::move(handler));
	// Copies the strings, since the caller's may be gone when this runs. pending passes to
	// CallFinished, which deletes it.
	Post([=, this] {
		g_dbus_connection_call(fConnection, OrNull(destination), path.c_str(),
			interfaceName.c_str(), method.c_str(), parameters, nullptr,
			G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, CallFinished, pending);
		if (parameters != nullptr)
			g_variant_unref(parameters);
	});
}
