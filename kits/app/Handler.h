#ifndef _HANDLER_H
#define _HANDLER_H

#include <SupportDefs.h>

class BLooper;
class BMessage;

class BHandler {
public:
							BHandler(const char* name = NULL);
	virtual					~BHandler();

	virtual	void			MessageReceived(BMessage* message);

			BLooper*		Looper() const;
			void			SetName(const char* name);
			const char*		Name() const;
	virtual	void			SetNextHandler(BHandler* handler);
			BHandler*		NextHandler() const;

	// Locks the looper this handler belongs to, making sure it still
	// belongs to it once the lock is held.
			bool			LockLooper();
			status_t		LockLooperWithTimeout(bigtime_t timeout);
			void			UnlockLooper();

	// Layer's own: the token by which messengers address this handler.
			int32			_Token() const { return fToken; }

private:
	friend class BLooper;
	friend class BMessenger;
			void			_SetLooper(BLooper* looper);

			char*			fName;
			BLooper*		fLooper;
			BHandler*		fNextHandler;
			int32			fToken;
};

#endif
