#ifndef ORPHIX_SESSION_BUS_H
#define ORPHIX_SESSION_BUS_H

#include <gio/gio.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// One private connection to the session bus, with its own thread running
// a GLib main loop. Every handler given to it (methods, properties, name
// ownership, signals, async replies) runs on that thread, never on the
// caller's; handlers must therefore only hand work on, not block on the
// caller. Calls that take or return GVariant follow GDBus: a floating
// argument is consumed, a returned reference belongs to the caller.
class SessionBus {
public:
	using Id = unsigned;

	// What a method handler answers: a reply tuple (null for "()"), or an
	// error when errorName is set.
	struct Reply {
		GVariant*	value = nullptr;
		std::string	errorName;
		std::string	errorMessage;

		static Reply Error(const std::string& name, const std::string& message);
	};

	struct Interface {
		std::function<Reply(const std::string& method, GVariant* parameters)>
			method;
		// In place of method where who calls matters: sender is the
		// caller's unique name.
		std::function<Reply(const std::string& sender,
			const std::string& method, GVariant* parameters)>
			callerMethod;
		// Returns a new (or floating) value, or null for an unknown property.
		std::function<GVariant*(const std::string& property)> getProperty;
		// Returns false to refuse the value.
		std::function<bool(const std::string& property, GVariant* value)>
			setProperty;
	};

	using NameHandler = std::function<void(bool owned)>;
	using SignalHandler = std::function<void(const std::string& sender,
		const std::string& path, const std::string& interfaceName,
		const std::string& signal, GVariant* parameters)>;
	using CallHandler = std::function<void(GVariant* reply,
		const std::string& error)>;

	// Connects to the bus DBUS_SESSION_BUS_ADDRESS names. Null, with error
	// set to one line, when it is unset or cannot be reached.
	static std::unique_ptr<SessionBus>	Connect(std::string& error);
	// Connects to the bus at address (tests use a private bus).
	static std::unique_ptr<SessionBus>	ConnectTo(const std::string& address,
											std::string& error);

	// Releases names, objects and subscriptions, flushes what is queued,
	// closes the connection and stops the thread.
										~SessionBus();

	SessionBus(const SessionBus&) = delete;
	SessionBus& operator=(const SessionBus&) = delete;

	// Called once, on the bus thread, when the bus goes away (not when
	// this closes the connection); every call fails from then on.
	void					WhenClosed(std::function<void()> closed);

	GDBusConnection*		Connection() const { return fConnection; }
	GMainContext*			Context() const { return fContext; }
	std::string				UniqueName() const;
	bool					IsBusThread() const;

	// Whether the connection with this unique name runs as our own user,
	// as the bus daemon says. Blocks for the answer; for handlers too.
	bool					IsOwnUser(const std::string& uniqueName);

	// Runs task on the bus thread, later, or now and waiting for it.
	void					Post(std::function<void()> task);
	void					Run(const std::function<void()>& task);

	// Asks for a well-known name; handler (may be empty) hears whether it
	// is held, again each time that changes.
	Id						OwnName(const std::string& name,
								NameHandler handler = {});
	void					ReleaseName(Id id);

	// Exports one interface of introspectionXml (a <node>) at path.
	// 0, with error set, when the XML or the path is refused.
	Id						Export(const std::string& path,
								const std::string& introspectionXml,
								const std::string& interfaceName,
								Interface handlers, std::string& error);
	void					Unexport(Id id);

	bool					EmitSignal(const std::string& path,
								const std::string& interfaceName,
								const std::string& signal,
								GVariant* parameters);
	// org.freedesktop.DBus.Properties.PropertiesChanged; changed is a{sv}.
	bool					EmitPropertiesChanged(const std::string& path,
								const std::string& interfaceName,
								GVariant* changed);

	// Empty strings match anything.
	Id						Subscribe(const std::string& sender,
								const std::string& interfaceName,
								const std::string& signal,
								const std::string& path,
								SignalHandler handler);
	void					Unsubscribe(Id id);

	// Waits for the reply at most timeoutMs; null, with error set, on
	// failure. Not to be called from the bus thread.
	GVariant*				Call(const std::string& destination,
								const std::string& path,
								const std::string& interfaceName,
								const std::string& method,
								GVariant* parameters, int timeoutMs,
								std::string& error);
	// Handler hears the reply (or an error) on the bus thread.
	void					CallAsync(const std::string& destination,
								const std::string& path,
								const std::string& interfaceName,
								const std::string& method,
								GVariant* parameters, int timeoutMs,
								CallHandler handler);

private:
										SessionBus(GDBusConnection* connection,
											GMainContext* context);
			void						_Loop();
	static	void						_Closed(GDBusConnection* connection,
											gboolean remoteVanished,
											GError* error, gpointer data);

			GDBusConnection*			fConnection;
			GMainContext*				fContext;
			GMainLoop*					fLoop;
			std::thread					fThread;
			std::thread::id				fThreadId;
			std::mutex					fLock;
			std::condition_variable		fStarted;
			bool						fRunning = false;
			std::function<void()>		fWhenClosed;
			gulong						fClosedSignal = 0;
			struct Registry;
			std::unique_ptr<Registry>	fRegistry;
};

#endif
