#ifndef STAND_IN_PORTAL_H
#define STAND_IN_PORTAL_H

#include "session/SessionBus.h"

#include <SupportDefs.h>

#include <gio/gio.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The desktop's side of the file chooser on a bus of the test's own: each
// question is answered at once with the next answer queued, the Response
// sent before the reply, as a quick desktop may, to the request path the
// caller was to expect (or, as older portals do, to a path of its own).
class StandInPortal {
public:
	struct Answer {
		uint32						response;
		std::vector<std::string>	uris;
		// The request path is the portal's own, not the one foretold.
		bool						ownPath = false;
		// No Response at all: the user has not chosen yet.
		bool						never = false;
	};

	struct Question {
		std::string		sender;
		std::string		parent;
		std::string		title;
		bool			multiple = false;
		bool			directory = false;
		bool			filters = false;
		std::string		handle;
	};

							~StandInPortal();

			bool			Start(const std::string& address,
								std::string* error);
	// Answered in turn; a question with none queued ends with response 2.
			void			Queue(const Answer& answer);
			std::vector<Question> Questions();

private:
	static	void			_Called(GDBusConnection* connection,
								const gchar* sender, const gchar* path,
								const gchar* interfaceName,
								const gchar* method, GVariant* parameters,
								GDBusMethodInvocation* invocation,
								gpointer data);

			std::mutex		fLock;
			std::condition_variable fOwnedChanged;
			bool			fOwned = false;
			std::unique_ptr<SessionBus> fBus;
			guint			fObject = 0;
			std::deque<Answer> fAnswers;
			std::vector<Question> fQuestions;
			int32			fOwnPaths = 0;
};

#endif
