#ifndef _KITS_HANDLER_REGISTRY_H
#define _KITS_HANDLER_REGISTRY_H

#include <SupportDefs.h>

#include <mutex>
#include <unordered_map>

class BHandler;
class BLooper;

namespace BPrivate {

// Every live handler by token. Messengers resolve tokens here, under the
// registry's mutex, so that a handler being destroyed is either still whole
// or already unknown.
class HandlerRegistry {
public:
	static	HandlerRegistry& Default();

			std::mutex&		Mutex() { return fMutex; }

	// These take the mutex themselves.
			int32			Register(BHandler* handler);
			void			Unregister(int32 token);
			void			SetLooper(int32 token, BLooper* looper);

	// These expect the mutex to be held.
			BHandler*		_HandlerLocked(int32 token) const;
			BLooper*		_LooperLocked(int32 token) const;
	template<typename Visit>
			void			_ForEachLooperLocked(const Visit& visit) const
							{
								for (const auto& entry : fEntries) {
									if (entry.second.looper != NULL)
										visit(entry.second.looper);
								}
							}

private:
	struct Entry {
		BHandler*			handler;
		BLooper*			looper;
	};

			std::mutex		fMutex;
			std::unordered_map<int32, Entry> fEntries;
			int32			fNextToken = 1;
};

}	// namespace BPrivate

#endif
