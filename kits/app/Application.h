#ifndef _APPLICATION_H
#define _APPLICATION_H

#include <Looper.h>
#include <Messenger.h>

class BWindow;

// The application runs on the main thread: Run() serves the display (the
// desktop backend's events) until Quit().
class BApplication : public BLooper {
public:
							BApplication(const char* signature);
	virtual					~BApplication();

	virtual	thread_id		Run();
	virtual	void			Quit();
	virtual	void			ReadyToRun();
	virtual	void			Pulse();

			int32			CountWindows() const;
			BWindow*		WindowAt(int32 index) const;
			const char*		Signature() const;

private:
			char*			fSignature;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;

#endif
