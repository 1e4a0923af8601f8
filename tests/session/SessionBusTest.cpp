/*
 * Exercises SessionBus with two connections to one private bus. ExportEcho() puts an object on the
 * server and waits until its name is held; the tests then reach it from the client by that name.
 * Callbacks report through a Latch, which hands a string over to the waiting test thread.
 */
#include "session/SessionBus.h"
#include "TwoConnections.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

const char* kXml = "<node><interface name='test.Echo'>"
				   "<method name='Echo'><arg type='s' direction='in'/>"
				   "<arg type='s' direction='out'/></method>"
				   "<method name='Fail'/>"
				   "<property name='Level' type='d' access='readwrite'/>"
				   "</interface></node>";


// Waits for something a bus thread reports.
class Latch {
public:
	// Holds one value: a second Set() before a Wait() replaces the first.
	void Set(const std::string& value)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fValue = value;
		fSet = true;
		fChanged.notify_all();
	}

	bool Wait(std::string& value)
	{
		// Testing fSet lets a Set() that came before the wait count. Clearing it afterwards makes
		// the latch ready for the next report; after five seconds without one, value is left as it
		// was.
		std::unique_lock<std::mutex> lock(fLock);
		if (!fChanged.wait_for(lock, std::chrono::seconds(5),
				[this] { return fSet; }))
			return false;
		value = fValue;
		fSet = false;
		return true;
	}

private:
	std::mutex				fLock;
	std::condition_variable	fChanged;
	std::string				fValue;
	bool					fSet = false;
};


class SessionBusTest : public TwoConnections {
protected:
	// Exports test.Echo whose Level a client may read and set.
	void ExportEcho()
	{
		SessionBus::Interface echo;
		// Whatever is not "Fail" is treated as Echo, so the arguments must then be a single
		// string. The thread is noted before the branch, for both.
		echo.method = [this](const std::string& method, GVariant* args) {
			fHandlerOnBusThread = fServer->IsBusThread();
			if (method == "Fail")
				return SessionBus::Reply::Error("test.Error.Refused", "no");
			const char* text;
			// "&s" borrows the text from args; g_variant_new copies it into the reply.
			g_variant_get(args, "(&s)", &text);
			SessionBus::Reply reply;
			reply.value = g_variant_new("(s)", text);
			return reply;
		};
		echo.getProperty = [this](const std::string& name) -> GVariant* {
			return name == "Level" ? g_variant_new_double(fLevel) : nullptr;
		};
		// The name is ignored, as Level is the one property in kXml. A refused level leaves fLevel
		// alone, and the caller's Set fails.
		echo.setProperty = [this](const std::string&, GVariant* value) {
			double level = g_variant_get_double(value);
			if (level < 0)
				return false;
			fLevel = level;
			return true;
		};
		std::string error;
		ASSERT_NE(fServer->Export("/test", kXml, "test.Echo", echo, error), 0u)
			<< error;
		// Calls are addressed to the name, so the tests must not begin before the bus has granted
		// it.
		Latch owned;
		fServer->OwnName("test.orphix", [&](bool held) {
			owned.Set(held ? "held" : "lost");
		});
		std::string state;
		ASSERT_TRUE(owned.Wait(state));
		ASSERT_EQ(state, "held");
	}

	bool NameHasOwner(const char* name)
	{
		bool answered;
		std::string error;
		bool has = TwoConnections::NameHasOwner(name, &answered, &error);
		EXPECT_TRUE(answered) << error;
		return has;
	}

	double							fLevel = 0.5;
	std::atomic<bool>				fHandlerOnBusThread{false};
};

}	// namespace


TEST(SessionBusConnect, NoBusIsOneLineNamingWhy)
{
	// Copied because unsetenv() may invalidate what getenv() returned; after that, saved only
	// tells whether there was a value to put back. The checks in between are EXPECTs, so a failure
	// still reaches the restore.
	const char* saved = getenv("DBUS_SESSION_BUS_ADDRESS");
	std::string keep = saved != nullptr ? saved : "";
	unsetenv("DBUS_SESSION_BUS_ADDRESS");
	std::string error;
	EXPECT_EQ(SessionBus::Connect(error), nullptr);
	EXPECT_NE(error.find("DBUS_SESSION_BUS_ADDRESS"), std::string::npos);
	if (saved != nullptr)
		setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);

	error.clear();
	EXPECT_EQ(SessionBus::ConnectTo("unix:path=/nonexistent/bus", error),
		nullptr);
	EXPECT_NE(error.find("/nonexistent/bus"), std::string::npos) << error;
	EXPECT_EQ(error.find('\n'), std::string::npos);
}


TEST_F(SessionBusTest, MethodsAndPropertiesAnswerOnTheBusThread)
{
	ExportEcho();
	std::string error;
	GVariant* reply = fClient->Call("test.orphix", "/test", "test.Echo", "Echo",
		g_variant_new("(s)", "hello"), 2000, error);
	ASSERT_NE(reply, nullptr) << error;
	const char* text;
	g_variant_get(reply, "(&s)", &text);
	// text points into reply, so it is compared before the unref.
	EXPECT_STREQ(text, "hello");
	g_variant_unref(reply);
	EXPECT_TRUE(fHandlerOnBusThread);

	EXPECT_EQ(fClient->Call("test.orphix", "/test", "test.Echo", "Fail",
				  nullptr, 2000, error),
		nullptr);
	EXPECT_NE(error.find("no"), std::string::npos);

	reply = fClient->Call("test.orphix", "/test",
		"org.freedesktop.DBus.Properties", "Set",
		g_variant_new("(ssv)", "test.Echo", "Level",
			g_variant_new_double(0.25)),
		2000, error);
	ASSERT_NE(reply, nullptr) << error;
	g_variant_unref(reply);
	// The handler refuses -1, so the Get below must find 0.25, neither the initial 0.5 nor the
	// refused value.
	EXPECT_EQ(fClient->Call("test.orphix", "/test",
				  "org.freedesktop.DBus.Properties", "Set",
				  g_variant_new("(ssv)", "test.Echo", "Level",
					  g_variant_new_double(-1)),
				  2000, error),
		nullptr);

	reply = fClient->Call("test.orphix", "/test",
		"org.freedesktop.DBus.Properties", "Get",
		g_variant_new("(ss)", "test.Echo", "Level"), 2000, error);
	ASSERT_NE(reply, nullptr) << error;
	GVariant* value;
	// "v" hands out a reference of its own, so value and reply are both released.
	g_variant_get(reply, "(v)", &value);
	EXPECT_DOUBLE_EQ(g_variant_get_double(value), 0.25);
	g_variant_unref(value);
	g_variant_unref(reply);
}


TEST_F(SessionBusTest, SignalsAndAsyncRepliesReachTheOtherSide)
{
	ExportEcho();
	Latch heard;
	fClient->Subscribe("test.orphix", "org.freedesktop.DBus.Properties",
		"PropertiesChanged", "/test",
		[&](const std::string&, const std::string& path, const std::string&,
			const std::string&, GVariant* args) {
			const char* interfaceName;
			GVariant* changed;
			GVariant* invalidated;
			// "@" yields new references, released below, while "&s" only borrows the name.
			g_variant_get(args, "(&s@a{sv}@as)", &interfaceName, &changed,
				&invalidated);
			// Stays 0 if Level is missing or not a double, which would show as 0.000000 in the
			// text compared below.
			double level = 0;
			g_variant_lookup(changed, "Level", "d", &level);
			heard.Set(path + " " + interfaceName + " " + std::to_string(level));
			g_variant_unref(changed);
			g_variant_unref(invalidated);
		});
	// A match rule is in force once a round trip through the bus is done.
	NameHasOwner("test.orphix");

	GVariantBuilder changed;
	g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
	g_variant_builder_add(&changed, "{sv}", "Level",
		g_variant_new_double(0.75));
	ASSERT_TRUE(fServer->EmitPropertiesChanged("/test", "test.Echo",
		g_variant_builder_end(&changed)));
	std::string got;
	ASSERT_TRUE(heard.Wait(got));
	EXPECT_EQ(got, "/test test.Echo 0.750000");

	fClient->CallAsync("test.orphix", "/test", "test.Echo", "Echo",
		g_variant_new("(s)", "later"), 2000,
		[&](GVariant* reply, const std::string& error) {
			// Text and error are joined so that one comparison covers both: a failure leaves the
			// text empty and appends its reason, and neither equals "later".
			const char* text = "";
			if (reply != nullptr)
				g_variant_get(reply, "(&s)", &text);
			heard.Set(std::string(text) + error);
		});
	ASSERT_TRUE(heard.Wait(got));
	EXPECT_EQ(got, "later");
}


TEST_F(SessionBusTest, ClosingReleasesTheName)
{
	ExportEcho();
	EXPECT_TRUE(NameHasOwner("test.orphix"));
	// The client asks straight after, without polling, so the name must be free by the time the
	// connection's destructor returns.
	fServer.reset();
	EXPECT_FALSE(NameHasOwner("test.orphix"));
}
