/*
 * Maps tokens to handlers, and for loopers to the looper as well, under one mutex. Register()
 * makes the entry, SetLooper() fills or clears its looper, and Unregister() drops it. The two
 * lookups return NULL for an unknown token and leave the locking to the caller, who can then use
 * the result before letting the mutex go.
 */
#include "HandlerRegistry.h"

namespace BPrivate {


HandlerRegistry&
HandlerRegistry::Default()
{
	// Never destroyed: handlers with static storage may outlive any order.
	static HandlerRegistry* registry = new HandlerRegistry;
	return *registry;
}


int32
HandlerRegistry::Register(BHandler* handler)
{
	std::lock_guard<std::mutex> lock(fMutex);
	int32 token;
	do {
		token = fNextToken++;
		if (fNextToken <= 0)
			fNextToken = 1;
	} while (fEntries.count(token) != 0);
	// The looper stays NULL until BLooper's constructor sets it, so a plain handler's token does
	// not resolve to a looper.
	fEntries[token] = Entry{handler, NULL};
	return token;
}


void
HandlerRegistry::Unregister(int32 token)
{
	std::lock_guard<std::mutex> lock(fMutex);
	fEntries.erase(token);
}


void
HandlerRegistry::SetLooper(int32 token, BLooper* looper)
{
	std::lock_guard<std::mutex> lock(fMutex);
	auto it = fEntries.find(token);
	if (it != fEntries.end())
		it->second.looper = looper;
}


BHandler*
HandlerRegistry::_HandlerLocked(int32 token) const
{
	auto it = fEntries.find(token);
	return it != fEntries.end() ? it->second.handler : NULL;
}


BLooper*
HandlerRegistry::_LooperLocked(int32 token) const
{
	auto it = fEntries.find(token);
	return it != fEntries.end() ? it->second.looper : NULL;
}


}	// namespace BPrivate
