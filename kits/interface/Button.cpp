/*
 * Draws a push button and turns a press, or a key, into Invoke. MouseDown starts a press,
 * MouseMoved follows whether the pointer is still over the button, and MouseUp ends the press and
 * invokes if it ends inside. Draw works from those two flags, so each change to them is followed
 * by Invalidate.
 */
#include <Button.h>

#include "ColorShade.h"

#include <math.h>

using BPrivate::shade;


BButton::BButton(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags)
	:
	BControl(frame, name, label, message, resizingMode, flags),
	fPressed(false),
	fInside(false),
	fDefault(false)
{
}


BButton::~BButton()
{
}


void
BButton::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	rgb_color panel = ViewColor();
	// Dragged off, the button looks released although the press goes on; dragged back, it looks
	// pressed again.
	bool down = fPressed && fInside;
	// At rest each channel goes halfway to white, pressed it drops to six eighths: a panel channel
	// of 216 gives 235 or 162.
	rgb_color face = down ? shade(panel, 6, 8)
						  : make_color(panel.red + (255 - panel.red) / 2,
							  panel.green + (255 - panel.green) / 2,
							  panel.blue + (255 - panel.blue) / 2);
	rgb_color border = shade(panel, IsEnabled() ? 3 : 5, 8);

	SetHighColor(face);
	FillRect(bounds);
	SetHighColor(border);
	StrokeRect(bounds);
	if (fDefault)
		StrokeRect(bounds.InsetByCopy(1, 1));

	if (Label() != NULL) {
		font_height fontHeight;
		GetFontHeight(&fontHeight);
		float textHeight = fontHeight.ascent + fontHeight.descent;
		// Height() is one less than the pixel rows. With 24 rows, ascent 10 and descent 4, the
		// text starts 5 below the top and its baseline lies at 15.
		float baseline = floorf(bounds.top
			+ (bounds.Height() + 1 - textHeight) / 2 + fontHeight.ascent);
		float x = floorf(
			bounds.left + (bounds.Width() + 1 - StringWidth(Label())) / 2);
		rgb_color text = ui_color(B_CONTROL_TEXT_COLOR);
		SetHighColor(IsEnabled() ? text : shade(panel, 5, 8));
		SetLowColor(face);
		DrawString(Label(), BPoint(x, baseline));
	}
}


void
BButton::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	fPressed = true;
	fInside = true;
	Invalidate();
}


void
BButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!fPressed)
		return;
	bool inside = Bounds().Contains(where);
	if (inside != fInside) {
		fInside = inside;
		Invalidate();
	}
}


void
BButton::MouseUp(BPoint where)
{
	if (!fPressed)
		return;
	fPressed = false;
	// Released outside: the press is taken back.
	if (Bounds().Contains(where))
		Invoke();
	Invalidate();
}


void
BButton::KeyDown(const char* bytes, int32 numBytes)
{
	// Keys invoke directly, without a pressed look; other keys, and these while disabled, go to
	// the base class.
	if (numBytes == 1 && (bytes[0] == B_ENTER || bytes[0] == B_SPACE)
		&& IsEnabled()) {
		Invoke();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}


void
BButton::MakeDefault(bool flag)
{
	if (flag == fDefault)
		return;
	fDefault = flag;
	if (Window() != NULL)
		Invalidate();
}


bool
BButton::IsDefault() const
{
	return fDefault;
}
