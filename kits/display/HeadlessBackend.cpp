/*
 * Holds the defaults a backend inherits when it does not override them, and a headless backend
 * that ignores every window event.
 */
#include "HeadlessBackend.h"

namespace BPrivate {

DisplayBackend::~DisplayBackend()
{
}


std::string
DisplayBackend::WindowHandle(DisplayWindow* window) const
{
	return "";
}


void
DisplayBackend::WindowDamaged(DisplayWindow* window, const uint32* bits,
	int32 width, int32 height, BRect)
{
	// The damage is dropped: a backend without partial updates is handed the whole frame.
	WindowFlushed(window, bits, width, height);
}


void
DisplayBackend::HoldPresents(bool)
{
}


void
HeadlessBackend::WindowDamaged(DisplayWindow*, const uint32*, int32, int32,
	BRect)
{
}


void
HeadlessBackend::WindowAdded(DisplayWindow*)
{
}


void
HeadlessBackend::WindowRemoved(DisplayWindow*)
{
}


void
HeadlessBackend::WindowChanged(DisplayWindow*)
{
}


void
HeadlessBackend::WindowFlushed(DisplayWindow*, const uint32*, int32, int32)
{
}


bool
HeadlessBackend::QueryPointer(BPoint*, uint32*)
{
	// Neither output is written.
	return false;
}

}	// namespace BPrivate
