/*
 * Turns a resting pointer, a press or the wheel over an arrow strip into scrolling of the
 * MenuWindow that holds it. The handlers look that window up through _Window() each time and
 * scroll nothing without one. The window in turn calls SetActive() after each move, which sets the
 * arrow's shade and stops the pulses at that end.
 */
#include "MenuScroller.h"

#include <AppDefs.h>
#include <Display.h>
#include <InterfaceDefs.h>
#include <Message.h>

#include "MenuPrivate.h"
#include "MenuWindow.h"

#include <math.h>


namespace BPrivate {


MenuScroller::MenuScroller(BRect frame, Direction direction)
	:
	BView(frame, direction == kUp ? "scroll up" : "scroll down",
		B_FOLLOW_LEFT_RIGHT
			| (direction == kUp ? B_FOLLOW_TOP : B_FOLLOW_BOTTOM),
		B_WILL_DRAW | B_PULSE_NEEDED),
	fDirection(direction),
	fActive(true)
{
	SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
}


void
MenuScroller::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	SetHighColor(MenuShadowColor());
	StrokeLine(bounds.LeftTop(), bounds.LeftBottom());
	StrokeLine(bounds.RightTop(), bounds.RightBottom());
	if (fDirection == kUp)
		StrokeLine(bounds.LeftTop(), bounds.RightTop());
	else
		StrokeLine(bounds.LeftBottom(), bounds.RightBottom());

	// A triangle of rows, its point towards where the menu goes on.
	rgb_color text = ui_color(B_MENU_ITEM_TEXT_COLOR);
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	if (!fActive) {
		// One part text to three parts background: a channel of 0 on 216 becomes 162.
		text = make_color((text.red + background.red * 3) / 4,
			(text.green + background.green * 3) / 4,
			(text.blue + background.blue * 3) / 4);
	}
	SetHighColor(text);
	const float kRows = 4;
	float middle = floorf((bounds.left + bounds.right) / 2);
	// A strip of 12 pixels has a Height() of 11, so the four rows start at (12 - 4) / 2 = 4.
	float top = floorf((bounds.Height() + 1 - kRows) / 2);
	for (float row = 0; row < kRows; row++) {
		// Runs 0, 1, 2, 3 for up and 3, 2, 1, 0 for down, giving rows 1 to 7 pixels wide.
		float half = fDirection == kUp ? row : kRows - 1 - row;
		StrokeLine(BPoint(middle - half, top + row),
			BPoint(middle + half, top + row));
	}
}


void
MenuScroller::Pulse()
{
	MenuWindow* window = _Window();
	if (window == NULL || !fActive)
		return;
	// Asked of the display on each pulse, so a pointer that sends no events because it lies still
	// goes on scrolling.
	BPoint where = ConvertFromScreen(Display::Default().PointerPosition());
	if (Bounds().Contains(where))
		window->ScrollMenuBy(fDirection == kUp ? -1 : 1);
}


void
MenuScroller::MouseDown(BPoint where)
{
	MenuWindow* window = _Window();
	if (window != NULL)
		window->ScrollMenuBy(fDirection == kUp ? -1 : 1);
}


void
MenuScroller::MessageReceived(BMessage* message)
{
	MenuWindow* window = _Window();
	if (message->what == B_MOUSE_WHEEL_CHANGED && window != NULL)
		window->MessageReceived(message);
	else
		BView::MessageReceived(message);
}


void
MenuScroller::SetActive(bool active)
{
	// _ScrollTo() calls this at every step; only a real change costs a redraw.
	if (fActive == active)
		return;
	fActive = active;
	if (Window() != NULL)
		Invalidate();
}


MenuWindow*
MenuScroller::_Window() const
{
	return dynamic_cast<MenuWindow*>(Window());
}


}	// namespace BPrivate
