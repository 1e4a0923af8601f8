#ifndef SCRIPT_DRIVER_H
#define SCRIPT_DRIVER_H

#include "script/Script.h"

#include <Messenger.h>

#include <functional>
#include <string>

class AddOnHost;
class MainWindow;
class PlayerRequests;

// Plays a script's pointer actions, keys, drops and screenshots on the
// display as the player's clock reaches them.
class ScriptDriver {
public:
	typedef std::function<void(const std::string& message)> FailHandler;

	// name: the script's file, for messages.
							ScriptDriver(const Script& script,
								const std::string& name, MainWindow* window,
								PlayerRequests* requests, AddOnHost* addOns,
								FailHandler fail);

	// Runs every event due by clock (microseconds); false once one of them
	// ends the run.
			bool			RunDue(bigtime_t clock);
			bool			IsDone() const
								{ return fNext >= fScript.Events().size(); }
	// Warns of each screenshot left for a time the playback never reached.
			void			WarnUnreached(double endedAt);

private:
	// false when the run is to end.
			bool			_Run(const ScriptEvent& event);

			const Script&	fScript;
			std::string		fName;
			MainWindow*		fWindow;
			BMessenger		fWindowMessenger;
			PlayerRequests*	fRequests;
			AddOnHost*		fAddOns;
			FailHandler		fFail;
			size_t			fNext;
};

#endif
