// Where a second start hands its files, called as another program on the
// bus may call it.

#include "session/HandOverService.h"
#include "session/RunningPlayer.h"
#include "shared/PlayerRequests.h"
#include "TwoConnections.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class HandOverCalls : public TwoConnections {
protected:
	void SetUp() override
	{
		TwoConnections::SetUp();
		// A fatal failure in the base SetUp() only returns from there, so it is checked before
		// fServer is used.
		if (HasFatalFailure())
			return;
		fService = std::make_unique<HandOverService>(*fServer, fRequests);
		std::string error;
		ASSERT_TRUE(fService->Start(&error)) << error;
		bool answered;
		auto deadline = std::chrono::steady_clock::now()
			+ std::chrono::seconds(5);
		// The calls are addressed to the name, so they must not start before it has an owner.
		// Running out of the five seconds is no failure here; the calls would then report it.
		while (!NameHasOwner(RunningPlayer::kBusName, &answered, &error)
			&& std::chrono::steady_clock::now() < deadline)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}

	// The error, or "" when it was answered.
	std::string Open(std::vector<const char*> paths, bool play)
	{
		// The ^aay format reads up to a null pointer, so an empty list is sent as the terminator
		// alone.
		paths.push_back(nullptr);
		std::string error;
		GVariant* reply = fClient->Call(RunningPlayer::kBusName,
			RunningPlayer::kObjectPath, RunningPlayer::kInterface, "Open",
			g_variant_new("(^aayb)", paths.data(), (gboolean)play), 2000,
			error);
		if (reply == nullptr)
			return error;
		g_variant_unref(reply);
		return "";
	}

	PlayerRequests fRequests;
	// Declared after fRequests, so it is destroyed before it.
	std::unique_ptr<HandOverService> fService;
};

}	// namespace


TEST_F(HandOverCalls, AbsolutePathsAreAppendedAsADropIs)
{
	// \xff is not valid UTF-8, so the path has to travel as bytes and come back unchanged.
	ASSERT_EQ(Open({"/music/a.flac", "/music/b\xff.ogg"}, false), "");
	ASSERT_EQ(Open({"/music/c.flac"}, true), "");
	std::vector<PlaybackCommand> commands = fRequests.TakeCommands();
	ASSERT_EQ(commands.size(), 2u);
	EXPECT_EQ(commands[0].kind, PlaybackCommand::kAppend);
	EXPECT_EQ(commands[0].paths,
		std::vector<std::string>({"/music/a.flac", "/music/b\xff.ogg"}));
	EXPECT_FALSE(commands[0].play);
	EXPECT_EQ(commands[1].paths, std::vector<std::string>({"/music/c.flac"}));
	EXPECT_TRUE(commands[1].play);
}


TEST_F(HandOverCalls, RelativeOrNoPathsAreRefusedAndNothingIsAsked)
{
	// One relative path refuses the whole call: the absolute one before it must not be appended
	// either.
	std::string error = Open({"/music/a.flac", "b.flac"}, false);
	EXPECT_NE(error.find("InvalidArgs"), std::string::npos) << error;
	EXPECT_NE(error.find("'b.flac'"), std::string::npos) << error;
	error = Open({}, true);
	EXPECT_NE(error.find("no paths"), std::string::npos) << error;
	EXPECT_TRUE(fRequests.TakeCommands().empty());
}
