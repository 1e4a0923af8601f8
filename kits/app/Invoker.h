#ifndef _INVOKER_H
#define _INVOKER_H

#include <Messenger.h>

class BHandler;
class BLooper;
class BMessage;

class BInvoker {
public:
							BInvoker();
							BInvoker(BMessage* message, const BHandler* handler,
								const BLooper* looper = NULL);
							BInvoker(BMessage* message, BMessenger target);
	virtual					~BInvoker();

	virtual	status_t		SetMessage(BMessage* message);
			BMessage*		Message() const;
			uint32			Command() const;

	virtual	status_t		SetTarget(const BHandler* handler,
								const BLooper* looper = NULL);
	virtual	status_t		SetTarget(BMessenger messenger);
			bool			IsTargetLocal() const;
			BHandler*		Target(BLooper** looper = NULL) const;
			BMessenger		Messenger() const;

	virtual	status_t		Invoke(BMessage* message = NULL);

protected:
	// Layer's own: sends a copy of message, or of the invoker's own, with
	// "when", "source", the caller's own int32 field and, when given,
	// "be:sender" added, to the target or, without one, to fallback.
			status_t		_SendCopy(BMessage* message, const void* source,
								const char* field, int32 value,
								const BMessenger& fallback,
								const BMessenger* sender = NULL);

private:
			BMessage*		fMessage;
			BMessenger		fMessenger;
};

#endif
