#include "HeadlessBackend.h"

namespace BPrivate {

DisplayBackend::~DisplayBackend()
{
}

bigtime_t
DisplayBackend::ServeInterval() const
{
	return 0;
}

void
DisplayBackend::SetWake(std::function<void()>)
{
}

void
DisplayBackend::Serve()
{
}

void
HeadlessBackend::WindowAdded(BWindow*)
{
}

void
HeadlessBackend::WindowRemoved(BWindow*)
{
}

void
HeadlessBackend::WindowChanged(BWindow*)
{
}

void
HeadlessBackend::WindowFlushed(BWindow*, const uint32*, int32, int32)
{
}

bool
HeadlessBackend::QueryPointer(BPoint*, uint32*)
{
	return false;
}

}	// namespace BPrivate
