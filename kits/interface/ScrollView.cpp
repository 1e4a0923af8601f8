/*
 * Builds a frame around a target view, makes the wanted scroll bars and draws the border. The
 * constructor computes its own frame from the target's, takes the target in as a child, hooks up
 * the bars and calls _Layout to place them all. _Layout runs again only when SetBorder changes the
 * border; on a resize the children's resizing modes do the work.
 */
#include <ScrollView.h>

#include <ScrollBar.h>

#include "ScrollTarget.h"


BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode,
	uint32 flags, bool horizontal, bool vertical, border_style border)
	:
	BView(_ComputeFrame(target != NULL ? target->Frame() : BRect(0, 0, 15, 15),
			  horizontal, vertical, border),
		name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS),
	fTarget(target),
	fHorizontalBar(NULL),
	fVerticalBar(NULL),
	fBorder(border)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	if (fTarget != NULL) {
		// The target grows and shrinks with this view from now on, whatever mode it had before.
		fTarget->SetResizingMode(B_FOLLOW_ALL);
		AddChild(fTarget);
	}
	if (vertical) {
		// The rectangle is only a start, since _Layout sets the real one. The range of 0 to 0
		// keeps the bar disabled until someone gives it a range.
		fVerticalBar = new BScrollBar(BRect(0, 0, B_V_SCROLL_BAR_WIDTH - 1, 15),
			"_VSB_", fTarget, 0, 0, B_VERTICAL);
		AddChild(fVerticalBar);
	}
	if (horizontal) {
		fHorizontalBar = new BScrollBar(BRect(0, 0, 15,
											B_H_SCROLL_BAR_HEIGHT - 1),
			"_HSB_", fTarget, 0, 0, B_HORIZONTAL);
		AddChild(fHorizontalBar);
	}
	_Layout();
	// Comes last, when the bars have already hooked themselves into the target and the layout is
	// done, so the target can reach both from this call.
	if (BPrivate::ScrollTarget* scrolled =
			dynamic_cast<BPrivate::ScrollTarget*>(fTarget))
		scrolled->TargetedByScrollView(this);
}


BScrollView::~BScrollView()
{
}


void
BScrollView::Draw(BRect updateRect)
{
	if (fBorder == B_NO_BORDER)
		return;
	BRect bounds = Bounds();
	rgb_color panel = ViewColor();
	rgb_color dark = make_color(panel.red / 2, panel.green / 2, panel.blue / 2);
	if (fBorder == B_PLAIN_BORDER) {
		SetHighColor(dark);
		StrokeRect(bounds);
		return;
	}
	// Sunk into the panel: dark above and left, light below and right;
	// the inner ring marks where the keys go.
	rgb_color light = make_color(255, 255, 255);
	bool focused = fTarget != NULL && fTarget->IsFocus();
	rgb_color inner = focused ? ui_color(B_KEYBOARD_NAVIGATION_COLOR)
							  : make_color(panel.red * 3 / 4,
								  panel.green * 3 / 4, panel.blue * 3 / 4);
	// Two rings of four lines each; the count must match the AddLine calls below.
	BeginLineArray(8);
	AddLine(bounds.LeftBottom(), bounds.LeftTop(), dark);
	AddLine(bounds.LeftTop(), bounds.RightTop(), dark);
	AddLine(bounds.RightTop(), bounds.RightBottom(), light);
	AddLine(bounds.RightBottom(), bounds.LeftBottom(), light);
	BRect in = bounds.InsetByCopy(1, 1);
	AddLine(in.LeftBottom(), in.LeftTop(), inner);
	AddLine(in.LeftTop(), in.RightTop(), inner);
	AddLine(in.RightTop(), in.RightBottom(), inner);
	AddLine(in.RightBottom(), in.LeftBottom(), inner);
	EndLineArray();
}


BScrollBar*
BScrollView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVerticalBar : fHorizontalBar;
}


BView*
BScrollView::Target() const
{
	return fTarget;
}


void
BScrollView::SetBorder(border_style border)
{
	if (border == fBorder)
		return;
	fBorder = border;
	// The outer frame stays as it is, so the target pays for the border: going from fancy to none
	// makes it 4 pixels wider and taller.
	_Layout();
	if (Window() != NULL)
		Invalidate();
}


border_style
BScrollView::Border() const
{
	return fBorder;
}


float
BScrollView::_BorderSize(border_style border)
{
	return border == B_FANCY_BORDER ? 2 : border == B_PLAIN_BORDER ? 1 : 0;
}


BRect
BScrollView::_ComputeFrame(BRect target, bool horizontal, bool vertical,
	border_style border)
{
	float size = _BorderSize(border);
	// The inverse of _Layout. A target of 0, 0, 99, 49 with a fancy border and a vertical bar
	// gives -2, -2, 115, 51; _Layout takes off the same 2 and 14 pixels and the target keeps its
	// size. A change to one needs the same change in the other.
	BRect frame = target.InsetByCopy(-size, -size);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}


void
BScrollView::_Layout()
{
	BRect bounds = Bounds();
	float size = _BorderSize(fBorder);
	BRect inner = bounds.InsetByCopy(size, size);
	if (fVerticalBar != NULL)
		inner.right -= B_V_SCROLL_BAR_WIDTH;
	if (fHorizontalBar != NULL)
		inner.bottom -= B_H_SCROLL_BAR_HEIGHT;
	if (fTarget != NULL) {
		fTarget->MoveTo(inner.LeftTop());
		fTarget->ResizeTo(inner.Width(), inner.Height());
	}
	// The bars overlap the border by a pixel, as a sunk frame's ring.
	if (fVerticalBar != NULL) {
		// Starts right after the target's last column, as edges are inclusive. The bar moves up by
		// one and grows by two to cover the ring at both ends.
		fVerticalBar->MoveTo(inner.right + 1, inner.top - (size > 0 ? 1 : 0));
		fVerticalBar->ResizeTo(B_V_SCROLL_BAR_WIDTH - 1,
			inner.Height() + (size > 0 ? 2 : 0));
	}
	if (fHorizontalBar != NULL) {
		fHorizontalBar->MoveTo(inner.left - (size > 0 ? 1 : 0),
			inner.bottom + 1);
		fHorizontalBar->ResizeTo(inner.Width() + (size > 0 ? 2 : 0),
			B_H_SCROLL_BAR_HEIGHT - 1);
	}
}
