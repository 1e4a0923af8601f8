/*
 * Shows a path on one line, shortened to fit the view's width at draw time, so fText stays whole
 * for Text().
 */
#include "PanelPathLine.h"

#include <InterfaceDefs.h>

#include <math.h>

namespace BPrivate {

PanelPathLine::PanelPathLine(BRect frame, uint32 resizingMode)
	:
	BView(frame, "folder", resizingMode, B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE)
{
}


void
PanelPathLine::SetText(const char* text)
{
	fText = text;
	if (Window() != NULL)
		Invalidate();
}


void
PanelPathLine::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (Parent() != NULL)
		SetViewColor(Parent()->ViewColor());
	SetLowColor(ViewColor());
}


void
PanelPathLine::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	font_height height;
	GetFontHeight(&height);
	// Centres the line by its ascent and descent: 20 rows with ascent 11 and descent 3 give (20 -
	// 14) / 2 + 11 = 14.
	float baseline = floorf(bounds.top
		+ (bounds.Height() + 1 - height.ascent - height.descent) / 2
		+ height.ascent);
	BString shown(fText);
	TruncateString(&shown, B_TRUNCATE_MIDDLE, bounds.Width());
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
	DrawString(shown.String(), BPoint(bounds.left, baseline));
}

}	// namespace BPrivate
