/*
 * Names a message target by two integer tokens, one for the looper and one for the handler, and
 * turns them back into objects only when a call needs them. A looper token of 0 means no target; a
 * looper token alone means the looper's preferred handler. Lookups made here run under the
 * registry's mutex, while locking a target and dispatching on the calling thread are passed on to
 * BLooper.
 */
#include <Messenger.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include "HandlerRegistry.h"

using BPrivate::HandlerRegistry;


BMessenger::BMessenger()
	:
	fHandlerToken(0),
	fLooperToken(0)
{
}


BMessenger::BMessenger(const BHandler* handler, const BLooper* looper,
	status_t* result)
	:
	fHandlerToken(0),
	fLooperToken(0)
{
	status_t status = B_OK;
	if (handler != NULL) {
		BLooper* owner = handler->Looper();
		// A handler that belongs to no looper, or to another one than the caller named, is
		// refused. Both tokens then stay 0, so sends and locks on this messenger give
		// B_BAD_HANDLER.
		if (owner == NULL || (looper != NULL && looper != owner)) {
			status = B_MISMATCHED_VALUES;
		} else {
			fHandlerToken = handler->_Token();
			// Taken from the handler's own looper, as the looper argument may be NULL here.
			fLooperToken = owner->_Token();
		}
	} else if (looper != NULL) {
		// No handler: the looper's preferred handler.
		fLooperToken = looper->_Token();
	} else
		status = B_BAD_VALUE;

	if (result != NULL)
		*result = status;
}


BMessenger::BMessenger(const BMessenger& other)
	:
	fHandlerToken(other.fHandlerToken),
	fLooperToken(other.fLooperToken)
{
}


BMessenger::~BMessenger()
{
}


BMessenger&
BMessenger::operator=(const BMessenger& other)
{
	fHandlerToken = other.fHandlerToken;
	fLooperToken = other.fLooperToken;
	return *this;
}


bool
BMessenger::operator==(const BMessenger& other) const
{
	// Compares the tokens, not what they reach: a messenger for a looper alone differs from one
	// that names that looper's preferred handler outright.
	return fHandlerToken == other.fHandlerToken
		&& fLooperToken == other.fLooperToken;
}


bool
BMessenger::IsValid() const
{
	// What a send would reach, looked up once.
	std::lock_guard<std::mutex> lock(HandlerRegistry::Default().Mutex());
	return BLooper::_ResolveLocked(fLooperToken, fHandlerToken) != NULL;
}


BHandler*
BMessenger::Target(BLooper** looper) const
{
	HandlerRegistry& registry = HandlerRegistry::Default();
	std::lock_guard<std::mutex> lock(registry.Mutex());
	BLooper* targetLooper = fLooperToken != 0
		? registry._LooperLocked(fLooperToken)
		: NULL;
	BHandler* handler = NULL;
	if (targetLooper != NULL && fHandlerToken != 0) {
		handler = registry._HandlerLocked(fHandlerToken);
		// The handler may have moved to another looper since this messenger was made; then it is
		// no longer the target, though it still exists.
		if (handler != NULL && handler->fLooper != targetLooper)
			handler = NULL;
	}
	if (looper != NULL)
		*looper = targetLooper;
	// NULL with a looper set stands for the preferred handler, or for a named handler that is gone
	// or has moved.
	return handler;
}


bool
BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


status_t
BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	if (fLooperToken == 0)
		return B_BAD_HANDLER;
	return BLooper::_LockByToken(fLooperToken, fHandlerToken, timeout);
}


status_t
BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}


status_t
BMessenger::SendMessage(BMessage* message, BHandler* replyTo,
	bigtime_t timeout) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (fLooperToken == 0)
		return B_BAD_HANDLER;

	// Resolve and post under the registry's mutex: a looper or handler being
	// deleted unregisters first, so it is either whole here or not found.
	std::lock_guard<std::mutex> lock(HandlerRegistry::Default().Mutex());
	BLooper* looper = BLooper::_ResolveLocked(fLooperToken, fHandlerToken);
	if (looper == NULL)
		return B_BAD_HANDLER;
	return looper->_PostCopy(message, fHandlerToken);
}


status_t
BMessenger::_DispatchHere(const BMessage* message) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (fLooperToken == 0)
		return B_BAD_HANDLER;
	return BLooper::_DispatchHere(fLooperToken, fHandlerToken, message);
}
