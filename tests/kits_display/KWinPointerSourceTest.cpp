// The KWin source against a stand-in for KWin on a bus of the test's own:
// the script it is handed calls back as KWin's would; only KWin's own
// connection is believed, and KWin leaving the bus is said.

#include <KWinPointerSource.h>

#include "BusCallError.h"
#include "PrivateBus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

using BPrivate::KWinPointerSource;

namespace {

// GDBus checks incoming arguments against these signatures before it calls the handler, which can
// therefore unpack them without checks of its own.
const char kScripting[] = R"(<node>
  <interface name="org.kde.kwin.Scripting">
    <method name="loadScript">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="i" direction="out"/>
    </method>
    <method name="start"/>
    <method name="unloadScript">
      <arg type="s" direction="in"/><arg type="b" direction="out"/>
    </method>
  </interface>
</node>)";

// Owns org.kde.KWin and answers its scripting calls from a thread of its
// own; keeps what it was asked.
class StandInKWin {
public:
	explicit StandInKWin(const std::string& address)
	{
		fContext = g_main_context_new();
		fLoop = g_main_loop_new(fContext, FALSE);
		fConnection = g_dbus_connection_new_for_address_sync(address.c_str(),
			GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
				| G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
			NULL, NULL, NULL);
		// GDBus delivers an object's calls to the context that is thread-default when the object
		// is registered. With fContext pushed here they reach the loop thread; without it they
		// would go to the default context, which this test does not run.
		g_main_context_push_thread_default(fContext);
		GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kScripting, NULL);
		static const GDBusInterfaceVTable kVTable = {Called, NULL, NULL, {}};
		g_dbus_connection_register_object(fConnection, "/Scripting",
			node->interfaces[0], &kVTable, this, NULL, NULL);
		g_dbus_node_info_unref(node);
		g_main_context_pop_thread_default(fContext);
		// The call is synchronous, so the name has been asked for and answered by the time the
		// constructor returns.
		Own(true);
		fThread = std::thread([this] {
			g_main_context_push_thread_default(fContext);
			g_main_loop_run(fLoop);
			g_main_context_pop_thread_default(fContext);
		});
	}

	~StandInKWin()
	{
		// The thread is stopped and joined first because it uses the loop, the context and this
		// object; only then may they be released.
		g_main_loop_quit(fLoop);
		fThread.join();
		g_dbus_connection_close_sync(fConnection, NULL, NULL);
		g_object_unref(fConnection);
		g_main_loop_unref(fLoop);
		g_main_context_unref(fContext);
	}

	void Own(bool own)
	{
		// Blocks until the bus answers, for 2000 ms at most, so a following step sees the name
		// already taken or given up.
		GVariant* reply = g_dbus_connection_call_sync(fConnection,
			"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
			own ? "RequestName" : "ReleaseName", own
				? g_variant_new("(su)", "org.kde.KWin", 4u)
				: g_variant_new("(s)", "org.kde.KWin"),
			NULL, G_DBUS_CALL_FLAGS_NONE, 2000, NULL, NULL);
		if (reply != NULL)
			g_variant_unref(reply);
	}

	// Calls back as the loaded script would, from this connection.
	std::string Push(int x, int y) { return Call(fConnection, x, y); }

	static std::string Call(GDBusConnection* from, const std::string& service,
		int x, int y)
	{
		// The tests read the result as the name of the D-Bus error, or as an empty string when the
		// call was accepted.
		return bus_call_error(from, service, KWinPointerSource::kPath,
			KWinPointerSource::kInterface, "Moved", g_variant_new("(ii)", x, y),
			2000);
	}

	std::string Call(GDBusConnection* from, int x, int y)
	{
		// Sends to the name found in the script, so a stranger's connection can make exactly the
		// call the script would make, differing only in its sender.
		return Call(from, Service(), x, y);
	}

	// The bus name the script calls, read from the script as handed over.
	std::string Service()
	{
		// The script's path is written by the loop thread in Called, hence the lock.
		std::lock_guard<std::mutex> held(fLock);
		std::ifstream in(fScript);
		std::string text((std::istreambuf_iterator<char>(in)),
			std::istreambuf_iterator<char>());
		size_t start = text.find("var service = \"");
		if (start == std::string::npos)
			return "";
		// The searched text is 15 characters long, so start now stands just behind the opening
		// quote and the name runs to the next one: a line var service = ":1.5" yields :1.5.
		start += 15;
		return text.substr(start, text.find('"', start) - start);
	}

	// Guards the records below, which Called fills on the loop thread while the test reads them
	// from its own.
	std::mutex fLock;
	std::string fScript;
	std::string fPlugin;
	int fStarts = 0;
	int fUnloads = 0;

private:
	// Runs on the loop thread for the three methods of kScripting. Each branch has to reply, or
	// the caller would wait until its call times out.
	static void Called(GDBusConnection*, const gchar*, const gchar*,
		const gchar*, const gchar* method, GVariant* parameters,
		GDBusMethodInvocation* invocation, gpointer data)
	{
		StandInKWin* self = static_cast<StandInKWin*>(data);
		std::lock_guard<std::mutex> held(self->fLock);
		std::string name = method;
		if (name == "loadScript") {
			const gchar* path;
			const gchar* plugin;
			// The & borrows the strings from parameters, which do not outlive the call; assigning
			// them to std::string members copies them.
			g_variant_get(parameters, "(&s&s)", &path, &plugin);
			self->fScript = path;
			self->fPlugin = plugin;
			g_dbus_method_invocation_return_value(invocation,
				g_variant_new("(i)", 3));
		} else if (name == "start") {
			self->fStarts++;
			g_dbus_method_invocation_return_value(invocation, NULL);
		} else {
			// Only unloadScript is left here. It answers TRUE even if nothing was loaded, and is
			// counted all the same.
			self->fUnloads++;
			g_dbus_method_invocation_return_value(invocation,
				g_variant_new("(b)", TRUE));
		}
	}

	GMainContext* fContext;
	GMainLoop* fLoop;
	GDBusConnection* fConnection;
	std::thread fThread;
};

bool
eventually(const std::function<bool()>& condition)
{
	// Up to 100 pauses of 20 ms, so about two seconds at most. The condition is asked once more at
	// the end so that the last pause counts too.
	for (int i = 0; i < 100 && !condition(); i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	return condition();
}

}	// namespace

TEST(KWinPointerSource, BelievesOnlyKWinAndSaysWhenItLeaves)
{
	PrivateBus bus;
	ASSERT_TRUE(bus.IsRunning());
	// The source is given no address; this variable leads it to the test's bus and so has to be
	// set before Start().
	setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
	StandInKWin kwin(bus.Address());
	// Kept outside the block so the path can still be checked once the source is destroyed.
	std::string script;
	{
		KWinPointerSource source;
		ASSERT_TRUE(source.Start()) << source.Trouble();
		{
			std::lock_guard<std::mutex> held(kwin.fLock);
			EXPECT_EQ(kwin.fPlugin, KWinPointerSource::kPluginName);
			EXPECT_EQ(kwin.fStarts, 1);
			// One left behind by an earlier run goes first.
			EXPECT_EQ(kwin.fUnloads, 1);
			script = kwin.fScript;
		}
		// A leading colon marks a unique name, which the bus itself assigns to a connection and no
		// program can request.
		ASSERT_EQ(kwin.Service()[0], ':') << "script: " << script;

		BPoint where;
		EXPECT_FALSE(source.Read(&where, NULL)) << "nothing heard yet";
		EXPECT_EQ(source.Trouble(), "");
		EXPECT_EQ(kwin.Push(321, 654), "");
		ASSERT_TRUE(source.Read(&where, NULL));
		EXPECT_EQ(where, BPoint(321, 654));

		// Another program on the bus is refused, and changes nothing.
		GDBusConnection* other = g_dbus_connection_new_for_address_sync(
			bus.Address().c_str(),
			GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
				| G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
			NULL, NULL, NULL);
		ASSERT_NE(other, nullptr);
		EXPECT_EQ(kwin.Call(other, 1, 2),
			"org.freedesktop.DBus.Error.AccessDenied");
		g_dbus_connection_close_sync(other, NULL, NULL);
		g_object_unref(other);
		// Still 321, 654 and not the stranger's 1, 2.
		ASSERT_TRUE(source.Read(&where, NULL));
		EXPECT_EQ(where, BPoint(321, 654));
	}
	// Unloaded at the end, and its file gone with it.
	{
		std::lock_guard<std::mutex> held(kwin.fLock);
		// One unload came from Start(), the second from the source's destructor at the end of the
		// block.
		EXPECT_EQ(kwin.fUnloads, 2);
	}
	EXPECT_NE(access(script.c_str(), F_OK), 0) << script;

	// KWin gone from the bus: the position is no longer live, and why.
	KWinPointerSource source;
	ASSERT_TRUE(source.Start()) << source.Trouble();
	EXPECT_EQ(kwin.Push(10, 20), "");
	BPoint where;
	ASSERT_TRUE(source.Read(&where, NULL));
	// Only the name is given up while the connection stays open, so losing the name alone must be
	// enough. The news reaches the source in its own time, hence the polling.
	kwin.Own(false);
	EXPECT_TRUE(eventually([&] { return !source.Trouble().empty(); }));
	EXPECT_NE(source.Trouble().find("KWin left the session bus"),
		std::string::npos)
		<< source.Trouble();
	EXPECT_FALSE(source.Read(&where, NULL));
	unsetenv("DBUS_SESSION_BUS_ADDRESS");
}


TEST(KWinPointerSource, NoKWinIsSaid)
{
	PrivateBus bus;
	ASSERT_TRUE(bus.IsRunning());
	setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
	// The bus runs but nobody owns org.kde.KWin on it, so this failure is about KWin and not about
	// reaching the bus.
	KWinPointerSource source;
	EXPECT_FALSE(source.Start());
	EXPECT_EQ(source.Trouble(), "KWin is not on the session bus");
	// The address dies with this test's bus, so later tests must not find it.
	unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
