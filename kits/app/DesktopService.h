#ifndef _KITS_DESKTOP_SERVICE_H
#define _KITS_DESKTOP_SERVICE_H

#include <SupportDefs.h>

#include <functional>

namespace BPrivate {

// What BApplication::Run serves on the main thread besides its messages: a
// desktop backend of the display, which is built on this kit. By default
// there is nothing to serve.
class DesktopService {
public:
	virtual					~DesktopService();

	// Serve() between messages, at least every ServeInterval() and soon
	// after the service calls the wake function.
	virtual	bigtime_t		ServeInterval() const;	// <= 0: nothing to serve
	virtual	void			SetWake(std::function<void()> wake);
	virtual	void			Serve();
};

}	// namespace BPrivate

#endif
