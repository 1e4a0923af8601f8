#include <AppDefs.h>
#include <Application.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>
#include <vector>

namespace {

class RecordingApp : public BApplication {
public:
	RecordingApp() : BApplication("application/x-vnd.kits-test") {}

	void ReadyToRun() override { fEvents.push_back('redy'); }

	void MessageReceived(BMessage* message) override
	{
		EXPECT_EQ(Thread(), fRunThread);
		fEvents.push_back(message->what);
	}

	std::vector<uint32>	fEvents;
	thread_id			fRunThread = 0;
};

}	// namespace


TEST(Application, RunServesTheCallingThreadUntilQuitRequested)
{
	RecordingApp* app = new RecordingApp;
	EXPECT_EQ(app, be_app);
	EXPECT_STREQ("application/x-vnd.kits-test", app->Signature());

	std::thread sender([] {
		// Sent before and while Run is serving; both are handled in order.
		EXPECT_EQ(B_OK, be_app_messenger.SendMessage('one '));
		EXPECT_EQ(B_OK, be_app_messenger.SendMessage('two '));
		EXPECT_EQ(B_OK, be_app_messenger.SendMessage(B_QUIT_REQUESTED));
	});
	app->fRunThread = (thread_id)gettid();
	app->Run();
	sender.join();

	const std::vector<uint32> expected = { 'redy', 'one ', 'two ' };
	EXPECT_EQ(expected, app->fEvents);
	EXPECT_EQ(B_BAD_HANDLER, be_app_messenger.SendMessage('late'));

	delete app;
	EXPECT_EQ(NULL, be_app);
	EXPECT_FALSE(be_app_messenger.IsValid());
}
