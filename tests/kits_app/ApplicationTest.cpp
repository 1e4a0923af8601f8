/*
 * Checks that an application object handles its messages on the thread that calls Run, in the
 * order they were sent, and that Run serves a display backend on that same thread. Both tests send
 * from a second thread, because Run keeps its caller until B_QUIT_REQUESTED is handled. Events and
 * thread ids are recorded while Run is active and compared after it has returned and the sender is
 * joined.
 */
#include <AppDefs.h>
#include <Application.h>
#include <Display.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class RecordingApp : public BApplication {
public:
	RecordingApp() : BApplication("application/x-vnd.kits-test") {}

	void ReadyToRun() override { fEvents.push_back('redy'); }

	void MessageReceived(BMessage* message) override
	{
		// The test must set fRunThread before it calls Run; with the initial 0 this check would
		// fail for a message handled on a real thread.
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

	const std::vector<uint32> expected = {'redy', 'one ', 'two '};
	EXPECT_EQ(expected, app->fEvents);
	// Run has ended but the object still exists, so this refusal comes from the finished loop and
	// not from a deleted application.
	EXPECT_EQ(B_BAD_HANDLER, be_app_messenger.SendMessage('late'));

	delete app;
	EXPECT_EQ(NULL, be_app);
	EXPECT_FALSE(be_app_messenger.IsValid());
}


namespace {

// A desktop stand-in: counts where and how often the application serves it.
class ServedBackend : public BPrivate::DisplayBackend {
public:
	void WindowAdded(BPrivate::DisplayWindow*) override {}
	void WindowRemoved(BPrivate::DisplayWindow*) override {}
	void WindowChanged(BPrivate::DisplayWindow*) override {}
	void WindowFlushed(BPrivate::DisplayWindow*, const uint32*, int32,
		int32) override {}
	bool QueryPointer(BPoint*, uint32*) override { return false; }

	// Long enough that only a wake explains a prompt call.
	bigtime_t ServeInterval() const override { return 30000000; }
	// An empty function withdraws the wake, and fWakeSet then turns false. The sender polls that
	// flag under fLock.
	void SetWake(std::function<void()> wake) override
	{
		std::lock_guard<std::mutex> held(fLock);
		fWake = std::move(wake);
		fWakeSet = fWake != nullptr;
	}
	void Serve() override
	{
		std::lock_guard<std::mutex> held(fLock);
		fThreads.push_back((thread_id)gettid());
		fServed.notify_all();
	}

	// Calls the wake and tells whether a new Serve followed within 5 seconds, well short of the
	// 30-second interval. Returns false at once if no wake is set. The wake runs with fLock held,
	// so it must not call Serve directly: Serve takes the same non-recursive mutex.
	bool WakeAndWait()
	{
		std::unique_lock<std::mutex> held(fLock);
		size_t before = fThreads.size();
		if (!fWake)
			return false;
		fWake();
		// Waiting releases fLock, which lets Serve in. The comparison with the earlier count rules
		// out old calls: with 2 recorded, a third is needed.
		return fServed.wait_for(held, std::chrono::seconds(5),
			[&] { return fThreads.size() > before; });
	}

	std::mutex fLock;
	std::condition_variable fServed;
	std::function<void()> fWake;
	bool fWakeSet = false;
	std::vector<thread_id> fThreads;
};

}	// namespace


TEST(Application, RunServesAnInstalledDesktopOnItsOwnThread)
{
	ServedBackend* backend = new ServedBackend;
	BPrivate::Display::Default().SetBackend(
		std::unique_ptr<BPrivate::DisplayBackend>(backend));
	RecordingApp* app = new RecordingApp;
	app->fRunThread = (thread_id)gettid();

	std::thread sender([backend] {
		// Wait until Run handed the backend its wake.
		for (int i = 0; i < 500; i++) {
			{
				std::lock_guard<std::mutex> held(backend->fLock);
				if (backend->fWakeSet)
					break;
			}
			usleep(2000);
		}
		// The loop above gives up after 500 tries of 2 ms, about a second, so a missing wake fails
		// the test and does not hang it.
		EXPECT_EQ(B_OK, be_app_messenger.SendMessage('one '));
		EXPECT_TRUE(backend->WakeAndWait())
			<< "a wake did not serve the desktop";
		EXPECT_EQ(B_OK, be_app_messenger.SendMessage(B_QUIT_REQUESTED));
	});
	app->Run();
	sender.join();

	const std::vector<uint32> expected = {'redy', 'one '};
	EXPECT_EQ(expected, app->fEvents);
	{
		std::lock_guard<std::mutex> held(backend->fLock);
		EXPECT_FALSE(backend->fWakeSet) << "the wake outlives Run";
		ASSERT_FALSE(backend->fThreads.empty());
		for (thread_id thread : backend->fThreads)
			EXPECT_EQ(app->fRunThread, thread);
	}
	delete app;
	BPrivate::Display::Default().SetBackend(nullptr);
}
