/*
 * Defaults that serve nothing: the zero interval makes BApplication::Run() pass over SetWake() and
 * Serve().
 */
#include "DesktopService.h"

namespace BPrivate {

DesktopService::~DesktopService()
{
}


bigtime_t
DesktopService::ServeInterval() const
{
	return 0;
}


void
DesktopService::SetWake(std::function<void()>)
{
}


void
DesktopService::Serve()
{
}

}	// namespace BPrivate
