#ifndef HAND_OVER_SERVICE_H
#define HAND_OVER_SERVICE_H

#include "session/SessionBus.h"

#include <string>

class PlayerRequests;

// Where a second start of the player hands its files: they join the
// playlist as dropped files do, or play at once.
class HandOverService {
public:
							HandOverService(SessionBus& bus,
								PlayerRequests& requests);
							~HandOverService();

	// Exports the object and asks for the name. False with one line.
			bool			Start(std::string* error);

private:
			SessionBus::Reply _Method(const std::string& sender,
								const std::string& method,
								GVariant* parameters);

			SessionBus&		fBus;
			PlayerRequests&	fRequests;
			SessionBus::Id	fObjectId;
			SessionBus::Id	fNameId;
};

#endif
