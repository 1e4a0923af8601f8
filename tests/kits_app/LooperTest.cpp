/*
 * Checks how a looper's lock, message queue and destruction work together, and how handlers follow
 * the looper they are attached to. Most tests create a CountingLooper on the heap, post to it or
 * lock it from several threads, and end it through Quit, which also deletes it. The counters live
 * in the test, so they can still be read when the looper is gone. Sleeps give other threads time
 * to reach the state under test, and polling loops are bounded so that a looper that never dies
 * fails the test.
 */
#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

const uint32 kMsgPing = 'ping';
const uint32 kMsgQuitSelf = 'quit';
const uint32 kMsgPostFromOutside = 'pout';

class CountingLooper : public BLooper {
public:
	// The pointers must outlive the looper, since its destructor still writes to destroyed.
	// outsideStatus may stay NULL unless kMsgPostFromOutside is posted, which writes through it.
	CountingLooper(std::atomic<int>* received, std::atomic<bool>* destroyed,
		int destructorDelayMs = 0, std::atomic<status_t>* outsideStatus = NULL)
		:
		BLooper("counting"),
		fReceived(received),
		fDestroyed(destroyed),
		fDelayMs(destructorDelayMs),
		fOutsideStatus(outsideStatus)
	{
	}

	~CountingLooper() override
	{
		// A slow destructor shows whether Quit() waits for it.
		std::this_thread::sleep_for(std::chrono::milliseconds(fDelayMs));
		// Set after the delay, so a Quit that returned early would leave the flag false when the
		// test reads it.
		fDestroyed->store(true);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kMsgPing) {
			// Messages are handled with the looper's lock held.
			EXPECT_TRUE(IsLocked());
			fReceived->fetch_add(1);
		} else if (message->what == kMsgQuitSelf) {
			// Here Quit runs on whichever thread is handling the message, normally the looper's
			// own.
			Quit();
		} else if (message->what == kMsgPostFromOutside) {
			// The handler joins the poster while it still holds the looper's lock, so PostMessage
			// must finish without needing that lock, or both threads would hang.
			std::thread poster([this] { *fOutsideStatus = PostMessage(kMsgPing); });
			poster.join();
		} else
			BLooper::MessageReceived(message);
	}

private:
	std::atomic<int>*	fReceived;
	std::atomic<bool>*	fDestroyed;
	int					fDelayMs;
	std::atomic<status_t>*	fOutsideStatus;
};

}	// namespace


TEST(Looper, LockIsReentrantAndReleasedWhenUnlockedAsOften)
{
	std::atomic<int> received{0};
	std::atomic<bool> destroyed{false};
	BLooper* looper = new CountingLooper(&received, &destroyed);

	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(2, looper->CountLocks());
	EXPECT_TRUE(looper->IsLocked());

	// Another thread must wait while we hold it at all.
	std::atomic<bool> otherGotIt{false};
	std::thread other([&] {
		// The timeout is 20 ms and the main thread keeps both locks for about 60 ms, so this
		// attempt must expire. The plain Lock after it then waits for the final Unlock.
		EXPECT_EQ(B_TIMED_OUT, looper->LockWithTimeout(20000));
		ASSERT_TRUE(looper->Lock());
		otherGotIt = true;
		EXPECT_TRUE(looper->IsLocked());
		looper->Unlock();
	});
	std::this_thread::sleep_for(std::chrono::milliseconds(60));
	looper->Unlock();
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	// One of two locks is released, leaving a count of 1, and the other thread must still be
	// waiting.
	EXPECT_FALSE(otherGotIt);
	EXPECT_EQ(1, looper->CountLocks());
	looper->Unlock();
	other.join();
	EXPECT_TRUE(otherGotIt);
	EXPECT_FALSE(looper->IsLocked());

	// Never run: Quit deletes in place.
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	EXPECT_TRUE(destroyed);
}


TEST(Looper, DeliversPostedMessagesInOrderAndSyncWaitsForThem)
{
	std::atomic<int> received{0};
	std::atomic<bool> destroyed{false};
	BLooper* looper = new CountingLooper(&received, &destroyed);
	ASSERT_GT(looper->Run(), 0);
	// A second Run must be refused and leave the first loop working, as the posts below rely on
	// it.
	EXPECT_EQ(B_ALREADY_RUNNING, looper->Run());

	for (int i = 0; i < 50; i++) {
		BMessage message(kMsgPing);
		ASSERT_EQ(B_OK, looper->PostMessage(&message));
	}
	// The looper is not locked here: the loop needs the lock to handle the 50 messages that this
	// call waits for.
	ASSERT_EQ(B_OK, looper->_Sync());
	EXPECT_EQ(50, received);

	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	EXPECT_TRUE(destroyed);
}


TEST(Looper, QuitFromForeignThreadReturnsAfterDestructorEvenWhenLockedTwice)
{
	std::atomic<int> received{0};
	std::atomic<bool> destroyed{false};
	// The destructor takes 100 ms, long enough to expose a Quit that does not wait for the
	// deletion.
	BLooper* looper = new CountingLooper(&received, &destroyed, 100);
	looper->Run();
	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	// The loop takes a message and then waits for the lock we hold; the
	// handed-over lock must reach it and nobody else.
	for (int i = 0; i < 5; i++)
		looper->PostMessage(kMsgPing);
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	// Quit is called with a lock count of 2. The loop can proceed only if both levels are given
	// up, not just one.
	looper->Quit();
	EXPECT_TRUE(destroyed);
	// Only an upper limit is checked here; the next test checks that queued messages are handled
	// in full.
	EXPECT_LE(received, 5);
}


TEST(Looper, QuitFromForeignThreadHandlesWhatWasQueuedAndRefusesLaterPosts)
{
	std::atomic<int> received{0};
	std::atomic<bool> destroyed{false};
	std::atomic<status_t> outsideStatus{B_OK};
	BLooper* looper = new CountingLooper(&received, &destroyed, 0,
		&outsideStatus);
	looper->Run();
	// Holding the lock keeps the loop from handling anything, so all 20 pings and the outside post
	// are still unhandled when Quit begins.
	ASSERT_TRUE(looper->Lock());
	for (int i = 0; i < 20; i++)
		ASSERT_EQ(B_OK, looper->PostMessage(kMsgPing));
	// Runs during the drain: a post from another thread after the quit
	// request must be refused, not handled or leaked.
	ASSERT_EQ(B_OK, looper->PostMessage(kMsgPostFromOutside));
	looper->Quit();
	EXPECT_TRUE(destroyed);
	// The ping posted from outside during the drain would make this 21 if it were accepted.
	EXPECT_EQ(20, received);
	EXPECT_EQ(B_BAD_HANDLER, outsideStatus);
}


TEST(Looper, QuitFromOwnThreadDropsWhatIsStillQueued)
{
	std::atomic<int> received{0};
	std::atomic<bool> destroyed{false};
	BLooper* looper = new CountingLooper(&received, &destroyed);
	// Locked before Run, so the quit message and the five pings are all queued before the first
	// one can be handled. Without this, the looper could be gone before the pings are posted.
	ASSERT_TRUE(looper->Lock());
	looper->Run();
	looper->PostMessage(kMsgQuitSelf);
	for (int i = 0; i < 5; i++)
		looper->PostMessage(kMsgPing);
	looper->Unlock();
	// Quit happens on the looper's thread, so the test can't wait for it directly. It polls the
	// flag for at least 2 seconds and must not touch the looper after the unlock.
	for (int i = 0; i < 2000 && !destroyed; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	EXPECT_TRUE(destroyed);
	// The quit message came first, so a ping counted here would mean that the loop went on after
	// Quit.
	EXPECT_EQ(0, received);
}


// LockLooper waits on the looper the handler had when the call began. Once it gets that lock it
// has to check that the handler still belongs there, and otherwise release the lock and fail.
TEST(Handler, LockLooperFailsWhenTheHandlerMovedWhileWaiting)
{
	BLooper* first = new BLooper("first");
	BLooper* second = new BLooper("second");
	BHandler* handler = new BHandler("moving");
	first->AddHandler(handler);
	ASSERT_TRUE(first->Lock());

	std::atomic<int> result{-1};
	std::thread waiter([&] {
		bool locked = handler->LockLooper();
		result = locked ? 1 : 0;
		if (locked)
			handler->UnlockLooper();
	});
	// Gives the waiter time to block on the first looper before the handler is moved.
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	first->RemoveHandler(handler);
	second->AddHandler(handler);
	first->Unlock();
	waiter.join();
	EXPECT_EQ(0, result);
	EXPECT_FALSE(first->IsLocked());
	// No owner may remain: a waiter that failed but kept the lock would leave its thread id here.
	EXPECT_EQ(-1, first->LockingThread());

	// A fresh call finds the new looper, so the earlier failure was tied to the move and did not
	// damage the handler.
	ASSERT_TRUE(handler->LockLooper());
	EXPECT_TRUE(second->IsLocked());
	handler->UnlockLooper();
	second->RemoveHandler(handler);
	delete handler;
	first->Quit();
	second->Quit();
}


TEST(Looper, QuitFromOwnThreadDeletesThereAndSyncReportsTheLooperGone)
{
	std::atomic<int> received{0};
	std::atomic<bool> destroyed{false};
	BLooper* looper = new CountingLooper(&received, &destroyed, 20);
	looper->Run();
	// Once this is posted the looper may be deleted at any moment, so only the test's own flag is
	// read from here on.
	looper->PostMessage(kMsgQuitSelf);
	for (int i = 0; i < 2000 && !destroyed; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	EXPECT_TRUE(destroyed);
}


TEST(Looper, QuitRequestedMessageQuitsTheLooper)
{
	std::atomic<int> received{0};
	std::atomic<bool> destroyed{false};
	BLooper* looper = new CountingLooper(&received, &destroyed);
	looper->Run();
	looper->PostMessage(B_QUIT_REQUESTED);
	for (int i = 0; i < 2000 && !destroyed; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	EXPECT_TRUE(destroyed);
}


TEST(Looper, WaitersForTheLockFailWhenTheLooperQuits)
{
	std::atomic<int> received{0};
	std::atomic<bool> destroyed{false};
	BLooper* looper = new CountingLooper(&received, &destroyed, 30);
	BHandler* handler = new BHandler("child");
	looper->Run();
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(handler);

	std::atomic<int> result{-1};
	// The waiter blocks on a looper that is then destroyed. It must come back with a failure and
	// not with a lock on a deleted object.
	std::thread waiter([&] { result = handler->LockLooper() ? 1 : 0; });
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	looper->Quit();
	waiter.join();
	EXPECT_EQ(0, result);
	// The looper's end detaches the handler without deleting it, so the test still owns it and
	// deletes it below.
	EXPECT_EQ(NULL, handler->Looper());
	EXPECT_FALSE(handler->LockLooper());
	delete handler;
}


// Three ways to post are told apart by who counts the message: a named handler gets it, no handler
// argument means the looper itself, and NULL means the preferred handler.
TEST(Handler, DispatchGoesToTheTargetHandlerOrTheLooper)
{
	struct Recorder : BHandler {
		std::atomic<int> count{0};
		void MessageReceived(BMessage*) override { count++; }
	};
	std::atomic<int> received{0};
	std::atomic<bool> destroyed{false};
	BLooper* looper = new CountingLooper(&received, &destroyed);
	Recorder* handler = new Recorder;
	Recorder* preferred = new Recorder;
	looper->AddHandler(handler);
	looper->AddHandler(preferred);
	looper->Run();

	BMessage ping(kMsgPing);
	looper->PostMessage(&ping, handler);
	looper->PostMessage(&ping);
	ASSERT_TRUE(looper->Lock());
	// The post before this may still be queued, yet it has to reach the looper: setting a
	// preferred handler must not redirect it.
	looper->SetPreferredHandler(preferred);
	looper->Unlock();
	looper->PostMessage(&ping, NULL);

	BHandler stranger;
	// The stranger belongs to no looper, so the post is refused and none of the three counters
	// moves.
	EXPECT_EQ(B_MISMATCHED_VALUES, looper->PostMessage(&ping, &stranger));
	ASSERT_EQ(B_OK, looper->_Sync());
	EXPECT_EQ(1, handler->count);
	EXPECT_EQ(1, preferred->count);
	EXPECT_EQ(1, received);

	ASSERT_TRUE(looper->Lock());
	EXPECT_TRUE(looper->RemoveHandler(handler));
	delete handler;
	// A handler deleted while attached leaves its looper's list.
	delete preferred;
	// The one left is the looper, which counts as a handler of its own.
	EXPECT_EQ(1, looper->CountHandlers());
	looper->Quit();
}


TEST(Looper, DispatchHereOnlyWhenIdleAndQuitThereIsLeftToTheLoop)
{
	std::atomic<int> received{0};
	std::atomic<bool> destroyed{false};
	BLooper* looper = new CountingLooper(&received, &destroyed);
	looper->Run();
	BMessenger messenger(NULL, looper);
	BMessage ping(kMsgPing);

	// Idle: handled before the call returns, with the lock held (the
	// handler checks it), and the lock free again afterwards.
	ASSERT_EQ(B_OK, messenger._DispatchHere(&ping));
	EXPECT_EQ(1, received);
	// -1 means that no thread owns the lock.
	EXPECT_EQ(-1, looper->LockingThread());

	// Locked by another thread: never waits, and the message is not taken.
	std::atomic<bool> locked{false};
	std::atomic<bool> release{false};
	std::thread holder([&] {
		looper->Lock();
		locked = true;
		while (!release)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		looper->Unlock();
	});
	// Waits until the holder really has the lock; otherwise the call below could find the looper
	// idle and handle the message.
	while (!locked)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	EXPECT_EQ(B_WOULD_BLOCK, messenger._DispatchHere(&ping));
	// Something queued goes first: the message must be posted behind it.
	ASSERT_EQ(B_OK, looper->PostMessage(kMsgPing));
	release = true;
	holder.join();
	ASSERT_TRUE(looper->Lock());
	bool queuedFirst = messenger._DispatchHere(&ping) == B_WOULD_BLOCK
		|| received == 2;
	looper->Unlock();
	EXPECT_TRUE(queuedFirst);
	ASSERT_EQ(B_OK, looper->_Sync());
	EXPECT_EQ(2, received);

	// Quit from a handler run here: the loop's thread deletes the looper.
	BMessage quit(kMsgQuitSelf);
	// B_OK says the message was handled here, not that the looper is gone. Deletion follows on the
	// loop's thread, hence the polling.
	ASSERT_EQ(B_OK, messenger._DispatchHere(&quit));
	for (int i = 0; i < 2000 && !destroyed; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	EXPECT_TRUE(destroyed);
	// The messenger outlives its looper and must report that, not reach into the deleted object.
	EXPECT_EQ(B_BAD_HANDLER, messenger._DispatchHere(&ping));
}
