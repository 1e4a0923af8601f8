/*
 * Answers the display's questions about one BWindow and passes the desktop's moves and resizes on
 * to it. The getters read the window's members directly or call its methods, and take no lock
 * here. The window is held by reference, so it must outlive its face.
 */
#include "WindowFace.h"

#include <Window.h>

namespace BPrivate {

BWindow*
WindowFace::Window() const
{
	return &fWindow;
}


BMessenger
WindowFace::Messenger() const
{
	return BMessenger(NULL, &fWindow);
}


BRect
WindowFace::Frame() const
{
	return fWindow.fFrame;
}


const char*
WindowFace::Title() const
{
	return fWindow.Title();
}


window_look
WindowFace::Look() const
{
	return fWindow.fLook;
}


window_feel
WindowFace::Feel() const
{
	return fWindow.fFeel;
}


uint32
WindowFace::Flags() const
{
	return fWindow.fFlags;
}


void
WindowFace::GetSizeLimits(float limits[4]) const
{
	// The language does not enforce the 4 in the parameter, so the caller must supply room for
	// four floats.
	fWindow.GetSizeLimits(&limits[0], &limits[1], &limits[2], &limits[3]);
}


bool
WindowFace::IsShown() const
{
	return fWindow.fShown;
}


bool
WindowFace::IsHidden() const
{
	return fWindow.fHidden;
}


bool
WindowFace::IsMenuWindow() const
{
	return fWindow._IsMenuWindow();
}


void
WindowFace::MovedByDesktop(float x, float y)
{
	fWindow.MoveTo(x, y);
}


void
WindowFace::ResizedByDesktop(float width, float height)
{
	fWindow.ResizeTo(width, height);
}

}	// namespace BPrivate
