#include "HeadlessBackend.h"

namespace BPrivate {

DisplayBackend::~DisplayBackend()
{
}


std::string
DisplayBackend::WindowHandle(BWindow* window) const
{
	return "";
}


void
DisplayBackend::WindowDamaged(BWindow* window, const uint32* bits, int32 width,
	int32 height, BRect)
{
	WindowFlushed(window, bits, width, height);
}


void
DisplayBackend::HoldPresents(bool)
{
}


void
HeadlessBackend::WindowDamaged(BWindow*, const uint32*, int32, int32, BRect)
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
