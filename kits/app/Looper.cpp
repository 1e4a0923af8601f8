#include <Looper.h>

#include <AppDefs.h>
#include <Message.h>

#include <unistd.h>

#include <algorithm>
#include <new>
#include <chrono>

#include "HandlerRegistry.h"
#include "OutOfMemory.h"

using BPrivate::HandlerRegistry;


namespace {

thread_id
CurrentThread()
{
	static thread_local thread_id sId = (thread_id)gettid();
	return sId;
}


// Carries a Quit() on the looper's own thread out of whatever handled the
// message, back to the loop, which deletes the looper and ends the thread.
struct QuitFromLoop {};

}	// namespace


struct BLooper::LockState {
	std::mutex				lockMutex;
	std::condition_variable	lockCond;
	thread_id				owner = 0;
	int32					count = 0;
	// While a foreign Quit() hands the lock over, only this thread may take it.
	thread_id				handoffTo = 0;
	bool					dead = false;

	std::mutex				queueMutex;
	std::condition_variable	queueCond;
	std::condition_variable	handledCond;
	std::deque<BMessage*>	queue;
	uint64					posted = 0;
	uint64					handled = 0;
	bool					quitRequested = false;
	// A quit asked from another thread comes after whatever was queued
	// before it, so those messages are still handled.
	bool					drainFirst = false;
	// Set when the looper was deleted from outside while its thread ran:
	// the thread must leave without touching it.
	bool					abandoned = false;
	bool					deleted = false;
	bool					woken = false;
	// A thread handling a message in place of the loop (see _DispatchHere).
	thread_id				dispatchingHere = 0;

	// With queueMutex held.
	bool StopNow() const
	{
		return quitRequested && (!drainFirst || queue.empty());
	}
};


BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
	:
	BHandler(name),
	fPreferred(NULL),
	fCurrentMessage(NULL),
	fState(std::make_shared<LockState>()),
	fThreadId(0),
	fRunning(false)
{
	HandlerRegistry::Default().SetLooper(_Token(), this);
	fHandlers.push_back(this);
	_SetLooper(this);
}


BLooper::~BLooper()
{
	std::shared_ptr<LockState> state = fState;
	_Unregister();

	if (fThread.joinable()) {
		if (fThread.get_id() == std::this_thread::get_id()) {
			fThread.detach();
		} else {
			// Deleted from outside while running: stop the loop and make
			// sure it never comes back to this object.
			{
				std::lock_guard<std::mutex> lock(state->queueMutex);
				state->quitRequested = true;
				state->drainFirst = false;
				state->abandoned = true;
				state->queueCond.notify_all();
			}
			{
				std::lock_guard<std::mutex> lock(state->lockMutex);
				state->dead = true;
				state->lockCond.notify_all();
			}
			fThread.join();
		}
	}

	{
		std::lock_guard<std::mutex> lock(state->lockMutex);
		state->dead = true;
		state->owner = 0;
		state->count = 0;
		state->lockCond.notify_all();
	}

	std::deque<BMessage*> pending;
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		pending.swap(state->queue);
		state->quitRequested = true;
	}
	for (BMessage* message : pending)
		delete message;
	delete fCurrentMessage;
	fCurrentMessage = NULL;

	for (BHandler* handler : fHandlers) {
		if (handler != this)
			handler->_SetLooper(NULL);
	}
	fHandlers.clear();
	_SetLooper(NULL);

	// Last: a foreign Quit() returns once this is seen.
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		state->deleted = true;
		state->handledCond.notify_all();
	}
}


status_t
BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return PostMessage(&message);
}


status_t
BLooper::PostMessage(BMessage* message)
{
	if (message == NULL)
		return B_BAD_VALUE;
	return _PostCopy(message, _Token());
}


status_t
BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return PostMessage(&message, handler, replyTo);
}


status_t
BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (handler == NULL)
		return _PostCopy(message, 0);
	if (handler->Looper() != this)
		return B_MISMATCHED_VALUES;
	return _PostCopy(message, handler->_Token());
}


void
BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		if (QuitRequested())
			Quit();
		return;
	}
	handler->MessageReceived(message);
}


void
BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}


BMessage*
BLooper::CurrentMessage() const
{
	return fCurrentMessage;
}


BMessage*
BLooper::DetachCurrentMessage()
{
	BMessage* message = fCurrentMessage;
	fCurrentMessage = NULL;
	return message;
}


void
BLooper::AddHandler(BHandler* handler)
{
	if (handler == NULL)
		return;
	// A handler belongs to one looper at a time.
	if (handler->Looper() != NULL)
		return;
	fHandlers.push_back(handler);
	handler->_SetLooper(this);
}


bool
BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == NULL || handler == this)
		return false;
	auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
	if (it == fHandlers.end())
		return false;
	fHandlers.erase(it);
	handler->_SetLooper(NULL);
	if (fPreferred == handler)
		fPreferred = NULL;
	return true;
}


int32
BLooper::CountHandlers() const
{
	return (int32)fHandlers.size();
}


BHandler*
BLooper::HandlerAt(int32 index) const
{
	if (index < 0 || index >= (int32)fHandlers.size())
		return NULL;
	return fHandlers[index];
}


int32
BLooper::IndexOf(BHandler* handler) const
{
	auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
	return it == fHandlers.end() ? -1 : (int32)(it - fHandlers.begin());
}


BHandler*
BLooper::PreferredHandler() const
{
	return fPreferred;
}


void
BLooper::SetPreferredHandler(BHandler* handler)
{
	fPreferred = handler != NULL && IndexOf(handler) >= 0 ? handler : NULL;
}


thread_id
BLooper::Run()
{
	if (fRunning)
		return B_ALREADY_RUNNING;
	std::shared_ptr<LockState> state = fState;
	std::unique_lock<std::mutex> lock(state->queueMutex);
	// The new thread starts by taking queueMutex, so it sees fThread set
	// before it can get anywhere near deleting this looper.
	fThread = std::thread(&BLooper::_Loop, this);
	fRunning = true;
	state->queueCond.wait(lock, [this] { return fThreadId != 0; });
	return fThreadId;
}


void
BLooper::Quit()
{
	if (!fRunning) {
		// Whoever else holds the lock is done with it before we go.
		if (Lock())
			delete this;
		return;
	}

	std::shared_ptr<LockState> state = fState;
	thread_id loopThread = fThreadId;
	bool inPlaceOfLoop;
	{
		std::lock_guard<std::mutex> lock(state->lockMutex);
		inPlaceOfLoop = state->dispatchingHere != 0
			&& state->dispatchingHere == CurrentThread();
	}
	if (CurrentThread() == loopThread || inPlaceOfLoop) {
		// Does not return: the loop deletes us and the thread ends; what is
		// still queued is dropped.
		_RequestQuit();
		throw QuitFromLoop();
	}

	if (_LockState(state.get(), B_INFINITE_TIMEOUT) != B_OK)
		return;
	// The queue is closed before the loop can run again, so it handles
	// exactly what was posted up to here.
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		state->quitRequested = true;
		state->drainFirst = true;
		state->queueCond.notify_all();
	}
	// Give the whole lock, however often we hold it, to the loop thread and
	// to nobody else; from here on this object may go at any moment.
	{
		std::lock_guard<std::mutex> lock(state->lockMutex);
		state->owner = 0;
		state->count = 0;
		state->handoffTo = loopThread;
		state->lockCond.notify_all();
	}

	std::unique_lock<std::mutex> lock(state->queueMutex);
	state->handledCond.wait(lock, [&state] { return state->deleted; });
}


bool
BLooper::QuitRequested()
{
	return true;
}


bool
BLooper::Lock()
{
	return _LockState(fState.get(), B_INFINITE_TIMEOUT) == B_OK;
}


void
BLooper::Unlock()
{
	bool last;
	{
		std::lock_guard<std::mutex> lock(fState->lockMutex);
		last = fState->count == 1 && fState->owner == CurrentThread();
	}
	if (!last) {
		_UnlockState(fState.get());
		return;
	}
	// Released however the hook ends.
	struct Release {
		BLooper* looper;
		~Release() { _UnlockState(looper->fState.get()); }
	} release{this};
	_LastUnlocking();
}


bool
BLooper::IsLocked() const
{
	std::lock_guard<std::mutex> lock(fState->lockMutex);
	return fState->count > 0 && fState->owner == CurrentThread();
}


status_t
BLooper::LockWithTimeout(bigtime_t timeout)
{
	return _LockState(fState.get(), timeout);
}


thread_id
BLooper::Thread() const
{
	return fThreadId;
}


thread_id
BLooper::LockingThread() const
{
	std::lock_guard<std::mutex> lock(fState->lockMutex);
	return fState->count > 0 ? fState->owner : -1;
}


int32
BLooper::CountLocks() const
{
	std::lock_guard<std::mutex> lock(fState->lockMutex);
	return fState->count;
}


status_t
BLooper::_Sync()
{
	if (!fRunning)
		return B_NO_INIT;
	std::shared_ptr<LockState> state = fState;
	if (CurrentThread() == fThreadId)
		return B_WOULD_BLOCK;

	std::unique_lock<std::mutex> lock(state->queueMutex);
	if (state->deleted || state->quitRequested)
		return B_BAD_HANDLER;
	uint64 target = state->posted;
	state->handledCond.wait(lock, [&state, target] {
		return state->handled >= target || state->deleted;
	});
	return state->handled >= target ? (status_t)B_OK : (status_t)B_BAD_HANDLER;
}


void
BLooper::_QueueEmptied()
{
}


void
BLooper::_LastUnlocking()
{
}


void
BLooper::_Unregister()
{
	HandlerRegistry::Default().SetLooper(_Token(), NULL);
}


status_t
BLooper::_LockState(LockState* state, bigtime_t timeout)
{
	thread_id me = CurrentThread();
	std::unique_lock<std::mutex> lock(state->lockMutex);
	if (state->dead)
		return B_BAD_HANDLER;
	if (state->count > 0 && state->owner == me) {
		state->count++;
		return B_OK;
	}

	auto ready = [state, me] {
		return state->dead
			|| (state->count == 0
				&& (state->handoffTo == 0 || state->handoffTo == me));
	};
	if (timeout == B_INFINITE_TIMEOUT) {
		state->lockCond.wait(lock, ready);
	} else {
		auto deadline = std::chrono::steady_clock::now()
			+ std::chrono::microseconds(std::max<bigtime_t>(timeout, 0));
		if (!state->lockCond.wait_until(lock, deadline, ready))
			return B_TIMED_OUT;
	}
	if (state->dead)
		return B_BAD_HANDLER;
	state->owner = me;
	state->count = 1;
	return B_OK;
}


void
BLooper::_UnlockState(LockState* state)
{
	{
		std::lock_guard<std::mutex> lock(state->lockMutex);
		if (state->count == 0 || state->owner != CurrentThread())
			return;
		if (--state->count > 0)
			return;
		state->owner = 0;
		state->lockCond.notify_all();
	}
}


status_t
BLooper::_LockByToken(int32 looperToken, int32 handlerToken, bigtime_t timeout)
{
	HandlerRegistry& registry = HandlerRegistry::Default();
	std::shared_ptr<LockState> state;
	{
		std::lock_guard<std::mutex> lock(registry.Mutex());
		BLooper* looper = _ResolveLocked(looperToken, handlerToken);
		if (looper == NULL)
			return B_BAD_HANDLER;
		state = looper->fState;
	}

	// Waiting on the shared state is safe even if the looper goes meanwhile.
	status_t status = _LockState(state.get(), timeout);
	if (status != B_OK)
		return status;

	bool stillThere;
	{
		std::lock_guard<std::mutex> lock(registry.Mutex());
		BLooper* looper = _ResolveLocked(looperToken, handlerToken);
		stillThere = looper != NULL && looper->fState == state;
	}
	if (!stillThere) {
		_UnlockState(state.get());
		return B_BAD_HANDLER;
	}
	return B_OK;
}


BLooper*
BLooper::_ResolveLocked(int32 looperToken, int32 handlerToken)
{
	HandlerRegistry& registry = HandlerRegistry::Default();
	BLooper* looper = registry._LooperLocked(looperToken);
	if (looper == NULL)
		return NULL;
	if (handlerToken != 0 && handlerToken != looperToken) {
		BHandler* handler = registry._HandlerLocked(handlerToken);
		if (handler == NULL || handler->fLooper != looper)
			return NULL;
	}
	return looper;
}


status_t
BLooper::_PostCopy(const BMessage* message, int32 target)
{
	BMessage* copy = new BMessage(*message);
	copy->_SetTarget(target);
	LockState* state = fState.get();
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		if (state->quitRequested) {
			delete copy;
			return B_BAD_HANDLER;
		}
		state->queue.push_back(copy);
		state->posted++;
		state->queueCond.notify_all();
	}
	return B_OK;
}


BHandler*
BLooper::_ResolveTarget(int32 token)
{
	if (token == 0)
		return fPreferred != NULL ? fPreferred : this;
	if (token == _Token())
		return this;
	HandlerRegistry& registry = HandlerRegistry::Default();
	std::lock_guard<std::mutex> lock(registry.Mutex());
	BHandler* handler = registry._HandlerLocked(token);
	return handler != NULL && handler->fLooper == this ? handler : NULL;
}


bool
BLooper::_DispatchNext(BMessage* message)
{
	std::shared_ptr<LockState> state = fState;
	if (_LockState(state.get(), B_INFINITE_TIMEOUT) != B_OK) {
		// Only an outside delete makes the lock fail here.
		delete message;
		return true;
	}
	fCurrentMessage = message;
	BHandler* handler = _ResolveTarget(message->_Target());
	bool quitHere = false;
	try {
		if (handler != NULL)
			DispatchMessage(message, handler);
	} catch (const QuitFromLoop&) {
		quitHere = true;
	} catch (const std::bad_alloc&) {
		// The message is lost, the looper goes on.
		_DropLocksAfterThrow(state.get());
		BPrivate::ReportOutOfMemory();
	}
	delete fCurrentMessage;
	fCurrentMessage = NULL;

	bool idle;
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		idle = state->queue.empty() && !state->quitRequested;
	}
	if (idle && !quitHere) {
		try {
			_QueueEmptied();
		} catch (const QuitFromLoop&) {
		}
	}

	bool quit;
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		state->handled++;
		quit = state->StopNow();
		state->handledCond.notify_all();
	}
	// Quitting keeps the lock: the looper goes with it held.
	if (!quit)
		_UnlockState(state.get());
	return quit;
}


status_t
BLooper::_DispatchHere(int32 looperToken, int32 handlerToken,
	const BMessage* message)
{
	// Copied first, as a send copies it: a failed allocation reaches the
	// caller before anything is done.
	std::unique_ptr<BMessage> copy(new BMessage(*message));
	copy->_SetTarget(handlerToken);
	// Never waits: a busy looper gets the message through its queue.
	status_t status = _LockByToken(looperToken, handlerToken, 0);
	if (status != B_OK)
		return status == B_TIMED_OUT ? B_WOULD_BLOCK : status;
	BLooper* looper;
	{
		// Held, it cannot be deleted under us.
		std::lock_guard<std::mutex> lock(HandlerRegistry::Default().Mutex());
		looper = _ResolveLocked(looperToken, handlerToken);
	}
	std::shared_ptr<LockState> state = looper->fState;
	thread_id me = CurrentThread();
	bool idle;
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		// Also nothing taken from the queue and still to be handled: the
		// loop may be on its way to the lock with it.
		idle = looper->fRunning && state->queue.empty()
			&& state->handled == state->posted && !state->quitRequested;
	}
	{
		// Taken afresh, not within something the caller is already doing
		// with this looper.
		std::lock_guard<std::mutex> lock(state->lockMutex);
		if (state->count != 1 || state->dispatchingHere != 0)
			idle = false;
		else if (idle)
			state->dispatchingHere = me;
	}
	if (!idle) {
		_UnlockState(state.get());
		return B_WOULD_BLOCK;
	}

	// As _DispatchNext does it, without counting it as posted and handled.
	bool quit = false;
	try {
		looper->fCurrentMessage = copy.release();
		BHandler* handler = looper->_ResolveTarget(handlerToken);
		if (handler != NULL)
			looper->DispatchMessage(looper->fCurrentMessage, handler);
	} catch (const QuitFromLoop&) {
		quit = true;
	} catch (const std::bad_alloc&) {
		looper->_DropLocksAfterThrow(state.get());
		BPrivate::ReportOutOfMemory();
	}
	delete looper->fCurrentMessage;
	looper->fCurrentMessage = NULL;
	if (!quit) {
		bool stillIdle;
		{
			std::lock_guard<std::mutex> lock(state->queueMutex);
			stillIdle = state->queue.empty() && !state->quitRequested;
		}
		if (stillIdle) {
			try {
				looper->_QueueEmptied();
			} catch (const QuitFromLoop&) {
				quit = true;
			}
		}
	}
	{
		std::lock_guard<std::mutex> lock(state->lockMutex);
		state->dispatchingHere = 0;
		if (quit) {
			// The looper is its own thread's to delete, once the lock is
			// free, with whatever the handler still held of it.
			state->count = 0;
			state->owner = 0;
			state->lockCond.notify_all();
			return B_OK;
		}
	}
	_UnlockState(state.get());
	return B_OK;
}


void
BLooper::_DropLocksAfterThrow(LockState* own)
{
	// Whatever locks the handler took on the way and never gave back,
	// here or on other loopers, were taken within this message: a thread
	// holds no looper's lock from one message to the next but its own.
	thread_id me = CurrentThread();
	HandlerRegistry& registry = HandlerRegistry::Default();
	std::lock_guard<std::mutex> lock(registry.Mutex());
	registry._ForEachLooperLocked([me, own](BLooper* looper) {
		LockState* state = looper->fState.get();
		std::lock_guard<std::mutex> held(state->lockMutex);
		if (state->owner != me || state->count == 0)
			return;
		if (state == own)
			state->count = 1;
		else {
			state->count = 0;
			state->owner = 0;
			state->lockCond.notify_all();
		}
	});
}


void
BLooper::_Loop()
{
	std::shared_ptr<LockState> state = fState;
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		fThreadId = CurrentThread();
		state->queueCond.notify_all();
	}

	for (;;) {
		BMessage* message;
		{
			std::unique_lock<std::mutex> lock(state->queueMutex);
			state->queueCond.wait(lock, [&state] {
				return state->quitRequested || !state->queue.empty();
			});
			if (state->StopNow())
				break;
			message = state->queue.front();
			state->queue.pop_front();
		}
		if (_DispatchNext(message))
			break;
	}

	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		if (state->abandoned)
			return;
	}
	bool holding;
	{
		std::lock_guard<std::mutex> lock(state->lockMutex);
		holding = state->count > 0 && state->owner == CurrentThread();
	}
	if (!holding && _LockState(state.get(), B_INFINITE_TIMEOUT) != B_OK)
		return;
	delete this;
}


void
BLooper::_ServeHere()
{
	_ServeHere(nullptr, -1);
}


void
BLooper::_ServeHere(const std::function<void()>& serve, bigtime_t interval)
{
	std::shared_ptr<LockState> state = fState;
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		fThreadId = CurrentThread();
		fRunning = true;
	}

	for (;;) {
		BMessage* message = NULL;
		{
			std::unique_lock<std::mutex> lock(state->queueMutex);
			auto ready = [&state] {
				return state->quitRequested || !state->queue.empty()
					|| state->woken;
			};
			if (serve && interval > 0) {
				state->queueCond.wait_for(lock,
					std::chrono::microseconds(interval), ready);
			} else
				state->queueCond.wait(lock, ready);
			if (state->StopNow())
				break;
			state->woken = false;
			if (!state->queue.empty()) {
				message = state->queue.front();
				state->queue.pop_front();
			}
		}
		if (message != NULL && _DispatchNext(message)) {
			if (IsLocked())
				_UnlockState(state.get());
			break;
		}
		if (serve) {
			try {
				serve();
			} catch (const std::bad_alloc&) {
				BPrivate::ReportOutOfMemory();
			}
		}
	}
	fRunning = false;
}


void
BLooper::_Wake()
{
	std::lock_guard<std::mutex> lock(fState->queueMutex);
	fState->woken = true;
	fState->queueCond.notify_all();
}


void
BLooper::_RequestQuit()
{
	std::lock_guard<std::mutex> lock(fState->queueMutex);
	fState->quitRequested = true;
	fState->drainFirst = false;
	fState->queueCond.notify_all();
}
