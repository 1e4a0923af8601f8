/*
 * Ties a handler to its registry token and to the looper it is attached to. The constructor
 * registers the token; the destructor detaches from the looper first and then gives the token up.
 * Looper() and _SetLooper() go through the registry's mutex, because other threads resolve tokens
 * and compare fLooper under it. A message nobody overrides MessageReceived() for travels down the
 * fNextHandler chain and is dropped at its end.
 */
#include <Handler.h>

#include <Looper.h>
#include <Message.h>

#include <stdlib.h>
#include <string.h>

#include "HandlerRegistry.h"

using BPrivate::HandlerRegistry;


BHandler::BHandler(const char* name)
	:
	fName(name != NULL ? strdup(name) : NULL),
	fLooper(NULL),
	fNextHandler(NULL),
	fToken(HandlerRegistry::Default().Register(this))
{
}


BHandler::~BHandler()
{
	// A handler deleted while still attached must not stay in its looper's
	// list; a looper detaches from itself in its own destructor.
	BLooper* looper = Looper();
	if (looper != NULL && static_cast<BHandler*>(looper) != this)
		looper->RemoveHandler(this);

	HandlerRegistry::Default().Unregister(fToken);
	free(fName);
}


void
BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != NULL)
		fNextHandler->MessageReceived(message);
}


BLooper*
BHandler::Looper() const
{
	std::lock_guard<std::mutex> lock(HandlerRegistry::Default().Mutex());
	return fLooper;
}


void
BHandler::SetName(const char* name)
{
	free(fName);
	fName = name != NULL ? strdup(name) : NULL;
}


const char*
BHandler::Name() const
{
	return fName;
}


void
BHandler::SetNextHandler(BHandler* handler)
{
	// A handler that was its own next would make MessageReceived() call itself without end.
	if (handler != this)
		fNextHandler = handler;
}


BHandler*
BHandler::NextHandler() const
{
	return fNextHandler;
}


bool
BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


status_t
BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	// Only the looper's token is kept past the mutex, not its pointer, as the looper may be
	// deleted while this thread waits. _LockByToken() resolves both tokens again once it has the
	// lock and gives it back if the handler has left.
	int32 looperToken;
	{
		std::lock_guard<std::mutex> lock(HandlerRegistry::Default().Mutex());
		if (fLooper == NULL)
			return B_BAD_VALUE;
		looperToken = fLooper->_Token();
	}
	return BLooper::_LockByToken(looperToken, fToken, timeout);
}


void
BHandler::UnlockLooper()
{
	BLooper* looper = Looper();
	if (looper != NULL)
		looper->Unlock();
}


void
BHandler::_SetLooper(BLooper* looper)
{
	std::lock_guard<std::mutex> lock(HandlerRegistry::Default().Mutex());
	fLooper = looper;
}
