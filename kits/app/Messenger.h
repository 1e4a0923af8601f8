#ifndef _MESSENGER_H
#define _MESSENGER_H

#include <OS.h>

class BHandler;
class BLooper;
class BMessage;

// Addresses its target by token: once the target is gone, sends and locks
// fail with B_BAD_HANDLER instead of touching it.
class BMessenger {
public:
							BMessenger();
							BMessenger(const BHandler* handler,
								const BLooper* looper = NULL,
								status_t* result = NULL);
							BMessenger(const BMessenger& other);
							~BMessenger();

			BMessenger&		operator=(const BMessenger& other);
			bool			operator==(const BMessenger& other) const;

			bool			IsValid() const;
			bool			IsTargetLocal() const { return true; }
			BHandler*		Target(BLooper** looper) const;

			bool			LockTarget() const;
			status_t		LockTargetWithTimeout(bigtime_t timeout) const;

			status_t		SendMessage(uint32 command, BHandler* replyTo = NULL) const;
			status_t		SendMessage(BMessage* message, BHandler* replyTo = NULL,
								bigtime_t timeout = B_INFINITE_TIMEOUT) const;

	// Layer's own. Handles the message on the calling thread, as the
	// target's own thread would, when that changes nothing: the target runs,
	// has nothing queued before it and its lock is free. B_WOULD_BLOCK when
	// it must be sent instead. Saves two thread switches per message.
			status_t		_DispatchHere(const BMessage* message) const;

private:
	friend class BMessage;

			int32			fHandlerToken;
			int32			fLooperToken;
};

#endif
