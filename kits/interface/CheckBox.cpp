/*
 * Draws a box with a label beside it and flips the control's value on a click. MouseDown marks the
 * press; MouseUp, if still inside, switches between on and off and invokes. The value itself lives
 * in BControl, and Draw reads it to decide on the cross.
 */
#include <CheckBox.h>

#include "ColorShade.h"

#include <math.h>

using BPrivate::shade;


// The box is a square of this many pixels, left of the label.
static const float kBoxSize = 12;
static const float kLabelSpacing = 6;


BCheckBox::BCheckBox(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags)
	:
	BControl(frame, name, label, message, resizingMode, flags),
	fPressed(false)
{
}


BCheckBox::~BCheckBox()
{
}


void
BCheckBox::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	// Centres the box in the view's height: with 20 rows, (20 - 12) / 2 puts it on rows 4 to 15.
	float top = floorf(bounds.top + (bounds.Height() + 1 - kBoxSize) / 2);
	BRect box(bounds.left + 1, top, bounds.left + kBoxSize, top + kBoxSize - 1);

	rgb_color panel = ViewColor();
	// The pressed shade stays until the button is released, even while the pointer is outside.
	rgb_color boxColor = fPressed ? shade(panel, 7, 8)
								  : make_color(255, 255, 255);
	// Half the panel's brightness when enabled, five eighths when not: a channel of 216 gives 108
	// or 135, so a disabled box looks fainter.
	rgb_color border = shade(panel, IsEnabled() ? 1 : 5, IsEnabled() ? 2 : 8);
	rgb_color mark = IsEnabled() ? ui_color(B_CONTROL_MARK_COLOR)
								 : shade(panel, 5, 8);

	SetHighColor(boxColor);
	FillRect(box);
	SetHighColor(border);
	StrokeRect(box);

	if (Value() != B_CONTROL_OFF) {
		// A cross two pixels thick inside the box.
		BRect inner = box.InsetByCopy(3, 3);
		// Two diagonals of two lines each. The second line of a pair starts one pixel to the right
		// and is one step shorter, which thickens the stroke without leaving the inner square.
		BeginLineArray(4);
		AddLine(inner.LeftTop(), inner.RightBottom(), mark);
		AddLine(BPoint(inner.left + 1, inner.top),
			BPoint(inner.right, inner.bottom - 1), mark);
		AddLine(inner.LeftBottom(), inner.RightTop(), mark);
		AddLine(BPoint(inner.left + 1, inner.bottom),
			BPoint(inner.right, inner.top + 1), mark);
		EndLineArray();
	}

	if (Label() != NULL) {
		font_height fontHeight;
		GetFontHeight(&fontHeight);
		float textHeight = fontHeight.ascent + fontHeight.descent;
		float baseline = floorf(bounds.top
			+ (bounds.Height() + 1 - textHeight) / 2 + fontHeight.ascent);
		rgb_color text = ui_color(B_CONTROL_TEXT_COLOR);
		SetHighColor(IsEnabled() ? text : shade(panel, 5, 8));
		SetLowColor(panel);
		DrawString(Label(), BPoint(box.right + kLabelSpacing, baseline));
	}
}


void
BCheckBox::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	fPressed = true;
	Invalidate();
}


void
BCheckBox::MouseUp(BPoint where)
{
	if (!fPressed)
		return;
	fPressed = false;
	// Released outside: the press is taken back.
	if (Bounds().Contains(where)) {
		// The value changes before Invoke, so that the message carries the new state in
		// "be:value".
		SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
	}
	Invalidate();
}
