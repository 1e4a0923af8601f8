/*
 * Keeps the label, value and enabled state that controls share, and sends their message. The
 * setters do nothing when the state stays the same, and redraw just when there is a window to draw
 * in. Invoke adds the current value to what it sends.
 */
#include <Control.h>

#include <Window.h>

#include <stdlib.h>
#include <string.h>


BControl::BControl(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	BInvoker(message, NULL, NULL),
	fLabel(label != NULL ? strdup(label) : NULL),
	fValue(B_CONTROL_OFF),
	fEnabled(true)
{
}


BControl::~BControl()
{
	free(fLabel);
}


void
BControl::AttachedToWindow()
{
	BView::AttachedToWindow();
	// Takes on the parent's colour, from which the controls derive their shades; without a parent
	// the panel colour stands in.
	if (Parent() != NULL)
		SetViewColor(Parent()->ViewColor());
	else
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
}


void
BControl::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}


void
BControl::SetLabel(const char* string)
{
	// Handing back the pointer from Label() must stop here, since the free below would destroy the
	// text before it is copied.
	if (string == fLabel)
		return;
	free(fLabel);
	fLabel = string != NULL ? strdup(string) : NULL;
	if (Window() != NULL)
		Invalidate();
}


const char*
BControl::Label() const
{
	return fLabel;
}


void
BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	if (Window() != NULL)
		Invalidate();
}


int32
BControl::Value() const
{
	return fValue;
}


void
BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (Window() != NULL)
		Invalidate();
}


bool
BControl::IsEnabled() const
{
	return fEnabled;
}


status_t
BControl::Invoke(BMessage* message)
{
	// Without a target of its own the control speaks to its window.
	return _SendCopy(message, this, "be:value", fValue,
		Window() != NULL ? BMessenger(Window()) : BMessenger());
}
