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

private:
			BMessage*		fMessage;
			BMessenger		fMessenger;
};

#endif
