#ifndef PORTAL_FILE_CHOOSER_H
#define PORTAL_FILE_CHOOSER_H

#include "shared/FileChooser.h"

#include <memory>

class SessionBus;

// The desktop's own file chooser, through its portal on the session bus.
// Each question is asked and answered on the bus thread: the window that
// asks never waits. A desktop without the portal answers at once with an
// error, which sends the unavailable message.
class PortalFileChooser : public FileChooser {
public:
	explicit				PortalFileChooser(SessionBus& bus);
	// Answers still to come are dropped.
	virtual					~PortalFileChooser();

	virtual	void			Choose(Purpose purpose,
								const std::string& parentWindow,
								const BMessenger& target,
								const BMessage& chosen,
								const BMessage& unavailable);

	static	const char* const kPortalName;

private:
	struct Request;
	struct State;

	PortalFileChooser(const PortalFileChooser&) = delete;
	PortalFileChooser& operator=(const PortalFileChooser&) = delete;

			SessionBus&		fBus;
			std::shared_ptr<State> fState;
};

#endif
