#ifndef _LOOPER_H
#define _LOOPER_H

#include <Handler.h>
#include <OS.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class BMessage;

// This layer's threading rule, looser than the platform's "a looper's
// handlers run on its thread": they run one message at a time with the
// looper locked, usually on its thread. To spare two thread switches per
// message, the pulse clock and the display's wait for idle windows hand a
// B_PULSE or their own idle check to a window that is running, has nothing
// queued and is not locked straight on their thread (see
// BMessenger::_DispatchHere); and a window's pulse that is due about now
// runs on the thread, other than the main one, that is about to release the
// window's lock (see _LastUnlocking), such as the host's as it draws a
// buffer's spectrum, so that a pulse wakes no thread while buffers come. So
// handler code, add-ons' views included, may assume what the lock gives: no
// other handler of the looper runs at the same time, messages come in the
// order they were posted, and LockingThread() is the calling thread. It may
// not assume that find_thread(NULL) equals Thread(), nor keep thread-local
// state across messages, nor block waiting for its own looper's thread; and
// a slow pulse holds up other windows' pulses, or the thread that unlocked
// its window.
class BLooper : public BHandler {
public:
							BLooper(const char* name = NULL,
								int32 priority = B_NORMAL_PRIORITY,
								int32 portCapacity = 200);
	virtual					~BLooper();

			status_t		PostMessage(uint32 command);
			status_t		PostMessage(BMessage* message);
			status_t		PostMessage(uint32 command, BHandler* handler,
								BHandler* replyTo = NULL);
			status_t		PostMessage(BMessage* message, BHandler* handler,
								BHandler* replyTo = NULL);

	virtual	void			DispatchMessage(BMessage* message, BHandler* handler);
	virtual	void			MessageReceived(BMessage* message);
			BMessage*		CurrentMessage() const;
			BMessage*		DetachCurrentMessage();

			void			AddHandler(BHandler* handler);
			bool			RemoveHandler(BHandler* handler);
			int32			CountHandlers() const;
			BHandler*		HandlerAt(int32 index) const;
			int32			IndexOf(BHandler* handler) const;
			BHandler*		PreferredHandler() const;
			void			SetPreferredHandler(BHandler* handler);

	virtual	thread_id		Run();
	// From the looper's thread: does not return; the looper is deleted and
	// its thread ends. From another thread holding the lock: refuses
	// further messages, hands the lock to the looper's thread, which handles
	// what was already queued, and returns once the looper has been deleted.
	virtual	void			Quit();
	virtual	bool			QuitRequested();

	// A lock that one thread may take again and again; it is released when
	// unlocked as often as it was locked.
			bool			Lock();
			void			Unlock();
			bool			IsLocked() const;
			status_t		LockWithTimeout(bigtime_t timeout);
			thread_id		Thread() const;
			thread_id		LockingThread() const;
			int32			CountLocks() const;

	// Layer's own.
	// Waits until every message posted before this call has been handled.
	// Fails when the looper is gone or is not running; never call it from
	// the looper's own thread or while holding its lock.
			status_t		_Sync();
	// Called on the looper's thread when its queue runs empty.
	virtual	void			_QueueEmptied();
	// Called by the thread that holds the lock once, before Unlock releases
	// it: a thread awake anyway, for work that would otherwise wake one.
	virtual	void			_LastUnlocking();
	// Removes a looper from the table messengers look up, so that nothing
	// new reaches it; the destructor does this anyway.
			void			_Unregister();
	// Makes a loop served with a serve function call it soon.
			void			_Wake();

private:
	friend class BApplication;
	friend class BHandler;
	friend class BMessenger;
	struct LockState;

	static	status_t		_LockState(LockState* state, bigtime_t timeout);
	static	void			_UnlockState(LockState* state);
	// Locks the looper known by looperToken, provided it is alive and, when
	// handlerToken is not 0, still holds that handler.
	static	status_t		_LockByToken(int32 looperToken, int32 handlerToken,
								bigtime_t timeout);
	// The looper _LockByToken and messengers address, found with the
	// registry's mutex held; NULL when it or the handler is gone.
	static	BLooper*		_ResolveLocked(int32 looperToken,
								int32 handlerToken);
			status_t		_PostCopy(const BMessage* message, int32 target);
			BHandler*		_ResolveTarget(int32 token);
			void			_Loop();
	// The application's loop: serves the queue on the calling thread and
	// returns, without deleting anything, once quitting is asked for.
			void			_ServeHere();
	// The same, calling serve() between messages: at least every interval
	// and soon after _Wake().
			void			_ServeHere(const std::function<void()>& serve,
								bigtime_t interval);
			void			_RequestQuit();
			bool			_DispatchNext(BMessage* message);
			void			_DropLocksAfterThrow(LockState* own);
	// On the calling thread, under the rule above.
	static	status_t		_DispatchHere(int32 looperToken, int32 handlerToken,
								const BMessage* message);

			std::vector<BHandler*> fHandlers;
			BHandler*		fPreferred;
			BMessage*		fCurrentMessage;

	// Shared with whoever waits on this looper, so that waiting never
	// touches the looper once it has been deleted.
			std::shared_ptr<LockState> fState;
			std::thread		fThread;
			std::atomic<thread_id> fThreadId;
			std::atomic<bool> fRunning;
};

#endif
