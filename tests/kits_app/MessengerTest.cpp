/*
 * Checks that a messenger reaches its handler or looper while it exists and reports an error once
 * it is gone. The tests delete the target in an orderly way, name a target that doesn't fit, and
 * let several threads send while the looper quits. Counter adds to a number owned by the test, so
 * deliveries can be counted from outside.
 */
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class Counter : public BHandler {
public:
	explicit Counter(std::atomic<int>* count) : BHandler("counter"), fCount(count) {}
	void MessageReceived(BMessage* message) override { fCount->fetch_add(1); }

private:
	std::atomic<int>* fCount;
};

}	// namespace


TEST(Messenger, ReachesAHandlerAndFailsOnceItIsDeleted)
{
	std::atomic<int> count{0};
	BLooper* looper = new BLooper("target");
	Counter* handler = new Counter(&count);
	looper->AddHandler(handler);
	looper->Run();

	status_t result;
	// With NULL for the looper, the messenger takes the one the handler is attached to, as Target
	// confirms below.
	BMessenger messenger(handler, NULL, &result);
	ASSERT_EQ(B_OK, result);
	EXPECT_TRUE(messenger.IsValid());
	BLooper* targetLooper;
	EXPECT_EQ(handler, messenger.Target(&targetLooper));
	EXPECT_EQ(looper, targetLooper);
	ASSERT_EQ(B_OK, messenger.SendMessage('ping'));
	ASSERT_EQ(B_OK, looper->_Sync());
	EXPECT_EQ(1, count);

	// Locking the target locks its looper, so the handler can be removed and deleted while the
	// loop is running. The matching unlock goes to the looper, because the handler is gone by
	// then.
	ASSERT_TRUE(messenger.LockTarget());
	looper->RemoveHandler(handler);
	delete handler;
	looper->Unlock();

	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(B_BAD_HANDLER, messenger.SendMessage('ping'));
	EXPECT_FALSE(messenger.LockTarget());
	EXPECT_EQ(NULL, messenger.Target(NULL));

	BMessenger toLooper(looper);
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	EXPECT_EQ(B_BAD_HANDLER, toLooper.SendMessage('ping'));
	EXPECT_FALSE(toLooper.LockTarget());
	EXPECT_FALSE(toLooper.IsValid());
}


TEST(Messenger, RejectsAHandlerWithoutLooperOrWithAnotherLooper)
{
	BHandler loose;
	status_t result = B_OK;
	BMessenger messenger(&loose, NULL, &result);
	EXPECT_EQ(B_MISMATCHED_VALUES, result);
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(B_BAD_HANDLER, messenger.SendMessage('ping'));

	BLooper* a = new BLooper("a");
	BLooper* b = new BLooper("b");
	BHandler* handler = new BHandler;
	a->AddHandler(handler);
	// The handler belongs to a, so naming b is a contradiction and is refused, although both
	// loopers exist.
	BMessenger wrong(handler, b, &result);
	EXPECT_EQ(B_MISMATCHED_VALUES, result);
	a->RemoveHandler(handler);
	delete handler;
	a->Quit();
	b->Quit();
}


TEST(Messenger, SendsRacingALooperQuitNeverTouchFreedMemory)
{
	// Run under the sanitizers: a send that loses the race must fail cleanly.
	for (int round = 0; round < 20; round++) {
		std::atomic<int> count{0};
		BLooper* looper = new BLooper("racing");
		Counter* handler = new Counter(&count);
		looper->AddHandler(handler);
		looper->Run();
		BMessenger messenger(handler);

		std::atomic<bool> stop{false};
		std::vector<std::thread> senders;
		for (int i = 0; i < 3; i++) {
			senders.emplace_back([&] {
				while (!stop) {
					status_t status = messenger.SendMessage('ping');
					EXPECT_TRUE(status == B_OK || status == B_BAD_HANDLER);
					// A successful LockTarget keeps the looper from being deleted until the
					// unlock, which makes the plain pointer usable here.
					if (messenger.LockTarget())
						looper->Unlock();
				}
			});
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
		ASSERT_TRUE(looper->Lock());
		looper->Quit();
		// Set after Quit, so the senders keep trying during and after the deletion.
		stop = true;
		for (std::thread& sender : senders)
			sender.join();
		EXPECT_EQ(B_BAD_HANDLER, messenger.SendMessage('ping'));
		// Deleted after the joins. The looper's end does not delete its handlers.
		delete handler;
	}
}
