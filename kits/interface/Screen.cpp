/*
 * Answers questions about the single screen, whose frame comes from the shared Display; a BScreen
 * made with another id is invalid and gives a default BRect and B_NO_COLOR_SPACE.
 */
#include <Screen.h>

#include <Display.h>

const screen_id B_MAIN_SCREEN_ID = {0};


BScreen::BScreen(screen_id id)
	:
	fValid(id.id == B_MAIN_SCREEN_ID.id)
{
}


BScreen::BScreen(BWindow* window)
	:
	fValid(true)
{
}


BScreen::~BScreen()
{
}


bool
BScreen::IsValid()
{
	return fValid;
}


status_t
BScreen::SetToNext()
{
	return B_ERROR;
}


screen_id
BScreen::ID()
{
	return B_MAIN_SCREEN_ID;
}


BRect
BScreen::Frame()
{
	if (!fValid)
		return BRect();
	return BPrivate::Display::Default().ScreenFrame();
}


color_space
BScreen::ColorSpace()
{
	return fValid ? B_RGB32 : B_NO_COLOR_SPACE;
}
