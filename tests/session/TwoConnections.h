#ifndef TWO_CONNECTIONS_H
#define TWO_CONNECTIONS_H

#include "PrivateBus.h"
#include "session/SessionBus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A bus of the test's own with two connections to it: one that serves,
// one that calls as any other program would.
class TwoConnections : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fBus.IsRunning()) << "dbus-daemon did not start";
		std::string error;
		fServer = SessionBus::ConnectTo(fBus.Address(), error);
		fClient = SessionBus::ConnectTo(fBus.Address(), error);
		ASSERT_TRUE(fServer && fClient) << error;
	}

	// Asked by the client; *answered false (and *error why) when the bus
	// gave no reply.
	bool NameHasOwner(const char* name, bool* answered, std::string* error)
	{
		GVariant* reply = fClient->Call("org.freedesktop.DBus",
			"/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
			g_variant_new("(s)", name), 2000, *error);
		*answered = reply != nullptr;
		gboolean has = FALSE;
		if (reply != nullptr) {
			g_variant_get(reply, "(b)", &has);
			g_variant_unref(reply);
		}
		return has;
	}

	PrivateBus						fBus;
	std::unique_ptr<SessionBus>		fServer;
	std::unique_ptr<SessionBus>		fClient;
};

#endif
