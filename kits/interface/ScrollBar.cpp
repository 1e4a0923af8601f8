/*
 * Turns arrow presses, trough presses, knob drags and wheel turns into SetValue calls, which
 * clamp, round and store the value and then scroll the target through ValueChanged. _Trough and
 * _Knob work out their rectangles afresh from the bounds, range, value and proportion, and both
 * Draw and the mouse methods use them, so a press is tested against the same knob that is drawn.
 * The bar and its ScrollTarget point at each other; SetTarget makes and undoes that link, and
 * _TargetGone drops it from the target's side.
 */
#include <ScrollBar.h>

#include "ColorShade.h"
#include "ScrollTarget.h"

#include <AppDefs.h>
#include <Message.h>

#include <algorithm>
#include <math.h>

using BPrivate::shade;


// The knob never gets shorter than this, however long the target.
static const float kMinKnob = 14;


// Both target pointers start as NULL because SetTarget first unhooks the bar from the old target.
// A max below min is raised to min, which leaves an empty range and a disabled bar.
BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min,
	float max, orientation direction)
	:
	BView(frame, name,
		direction == B_VERTICAL ? B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM
								: B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
		B_WILL_DRAW | B_FRAME_EVENTS),
	fTarget(NULL),
	fScrollTarget(NULL),
	fOrientation(direction),
	fMin(min),
	fMax(std::max(min, max)),
	fValue(min),
	fProportion(0),
	fSmallStep(1),
	fLargeStep(10),
	fDragging(false),
	fDragStart(0),
	fDragValue(0)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetTarget(target);
}


BScrollBar::~BScrollBar()
{
	SetTarget(NULL);
}


void
BScrollBar::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	rgb_color dark = shade(panel, 1, 2);
	bool enabled = fMax > fMin;

	SetHighColor(shade(panel, 7, 8));
	FillRect(bounds);
	SetHighColor(dark);
	StrokeRect(bounds);

	// The arrows: a square at each end with a small triangle of lines.
	float size = fOrientation == B_VERTICAL ? bounds.Width() + 1
											: bounds.Height() + 1;
	for (int32 end = 0; end < 2; end++) {
		BRect box = fOrientation == B_VERTICAL
			? BRect(bounds.left,
				end == 0 ? bounds.top : bounds.bottom - size + 1, bounds.right,
				end == 0 ? bounds.top + size - 1 : bounds.bottom)
			: BRect(end == 0 ? bounds.left : bounds.right - size + 1,
				bounds.top, end == 0 ? bounds.left + size - 1 : bounds.right,
				bounds.bottom);
		SetHighColor(panel);
		FillRect(box.InsetByCopy(1, 1));
		SetHighColor(dark);
		StrokeRect(box);
		rgb_color arrow = enabled ? make_color(0, 0, 0) : dark;
		BPoint center((box.left + box.right) / 2, (box.top + box.bottom) / 2);
		center.x = floorf(center.x);
		center.y = floorf(center.y);
		BeginLineArray(4);
		// Row 0 is a single point and each later row is two pixels longer. At the first end the
		// offsets run from -2 to 1, at the other from 2 to -1, so the two tips face away from each
		// other.
		for (int32 row = 0; row < 4; row++) {
			// Tip at the outer end of the box.
			float at = end == 0 ? -2 + row : 2 - row;
			if (fOrientation == B_VERTICAL) {
				AddLine(BPoint(center.x - row, center.y + at),
					BPoint(center.x + row, center.y + at), arrow);
			} else {
				AddLine(BPoint(center.x + at, center.y - row),
					BPoint(center.x + at, center.y + row), arrow);
			}
		}
		EndLineArray();
	}

	// With an empty range there is nothing to drag, so only the trough and the dark arrows show.
	if (!enabled)
		return;
	BRect knob = _Knob();
	SetHighColor(panel);
	FillRect(knob);
	SetHighColor(dark);
	StrokeRect(knob);
}


void
BScrollBar::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		float delta = 0;
		message->FindFloat(fOrientation == B_VERTICAL ? "be:wheel_delta_y"
													  : "be:wheel_delta_x",
			&delta);
		// One unit of wheel movement counts as three small steps: with a small step of 1, a delta
		// of -1 takes 40 to 37.
		SetValue(fValue + delta * 3 * fSmallStep);
		return;
	}
	BView::MessageReceived(message);
}


void
BScrollBar::MouseDown(BPoint where)
{
	if (fMax <= fMin)
		return;
	BRect trough = _Trough();
	BRect knob = _Knob();
	float along = _Along(where);
	float troughStart = fOrientation == B_VERTICAL ? trough.top : trough.left;
	float troughEnd = fOrientation == B_VERTICAL ? trough.bottom : trough.right;
	float knobStart = fOrientation == B_VERTICAL ? knob.top : knob.left;
	float knobEnd = fOrientation == B_VERTICAL ? knob.bottom : knob.right;
	if (along < troughStart)
		SetValue(fValue - fSmallStep);
	else if (along > troughEnd)
		SetValue(fValue + fSmallStep);
	else if (along < knobStart)
		SetValue(fValue - fLargeStep);
	else if (along > knobEnd)
		SetValue(fValue + fLargeStep);
	else {
		// Both the place and the value are kept from the press, so each move is measured from
		// there and rounding does not build up during a drag.
		fDragging = true;
		fDragStart = along;
		fDragValue = fValue;
	}
}


void
BScrollBar::MouseUp(BPoint where)
{
	fDragging = false;
}


void
BScrollBar::MouseMoved(BPoint where, uint32 transit, const BMessage*)
{
	if (!fDragging)
		return;
	BRect trough = _Trough();
	BRect knob = _Knob();
	float troughLength = fOrientation == B_VERTICAL ? trough.Height()
													: trough.Width();
	float knobLength = fOrientation == B_VERTICAL ? knob.Height()
												  : knob.Width();
	// The knob can move only by what it leaves free in the trough. With 129 free pixels and a
	// range of 0 to 100, a move of 43 pixels adds 33.3, which SetValue rounds to 33.
	float travel = troughLength - knobLength;
	if (travel <= 0)
		return;
	float moved = _Along(where) - fDragStart;
	SetValue(fDragValue + moved * (fMax - fMin) / travel);
}


void
BScrollBar::SetValue(float value)
{
	value = roundf(std::clamp(value, fMin, fMax));
	if (value == fValue)
		return;
	// The value is stored before ValueChanged runs, so a target that answers by setting this same
	// value again stops at the test above instead of looping.
	fValue = value;
	if (Window() != NULL)
		Invalidate();
	ValueChanged(value);
}


float
BScrollBar::Value() const
{
	return fValue;
}


void
BScrollBar::SetProportion(float proportion)
{
	proportion = std::clamp(proportion, 0.0f, 1.0f);
	if (proportion == fProportion)
		return;
	fProportion = proportion;
	if (Window() != NULL)
		Invalidate();
}


float
BScrollBar::Proportion() const
{
	return fProportion;
}


void
BScrollBar::SetRange(float min, float max)
{
	max = std::max(min, max);
	if (min == fMin && max == fMax)
		return;
	fMin = min;
	fMax = max;
	if (Window() != NULL)
		Invalidate();
	// A value that still fits is left alone and the target isn't scrolled; shrinking 0 to 100 down
	// to 0 to 60 takes a value of 80 to 60 and reports it.
	float value = std::clamp(fValue, fMin, fMax);
	if (value != fValue) {
		fValue = value;
		ValueChanged(value);
	}
}


void
BScrollBar::GetRange(float* min, float* max) const
{
	if (min != NULL)
		*min = fMin;
	if (max != NULL)
		*max = fMax;
}


void
BScrollBar::SetSteps(float smallStep, float largeStep)
{
	fSmallStep = roundf(smallStep);
	fLargeStep = roundf(largeStep);
}


void
BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != NULL)
		*smallStep = fSmallStep;
	if (largeStep != NULL)
		*largeStep = fLargeStep;
}


void
BScrollBar::SetTarget(BView* target)
{
	if (fScrollTarget != NULL) {
		BScrollBar*& slot = fOrientation == B_VERTICAL
			? fScrollTarget->fVerticalBar
			: fScrollTarget->fHorizontalBar;
		// Another bar may have taken the slot since, and its link must stay.
		if (slot == this)
			slot = NULL;
	}
	fTarget = target;
	// A target that is not a ScrollTarget is still returned by Target(), but ValueChanged has
	// nothing to scroll then.
	fScrollTarget = dynamic_cast<BPrivate::ScrollTarget*>(target);
	if (fScrollTarget != NULL) {
		BScrollBar*& slot = fOrientation == B_VERTICAL
			? fScrollTarget->fVerticalBar
			: fScrollTarget->fHorizontalBar;
		slot = this;
	}
}


BView*
BScrollBar::Target() const
{
	return fTarget;
}


orientation
BScrollBar::Orientation() const
{
	return fOrientation;
}


void
BScrollBar::ValueChanged(float newValue)
{
	if (fScrollTarget == NULL)
		return;
	// Starts from the target's present position so that the other axis keeps its place.
	BPoint at = fScrollTarget->ScrollPosition();
	if (fOrientation == B_VERTICAL)
		at.y = newValue;
	else
		at.x = newValue;
	fScrollTarget->ScrollTo(at);
}


// Called from the ScrollTarget destructor. Without it, this bar's own destructor would reach
// through fScrollTarget into a deleted object.
void
BScrollBar::_TargetGone()
{
	fTarget = NULL;
	fScrollTarget = NULL;
}


BRect
BScrollBar::_Trough() const
{
	BRect bounds = Bounds();
	if (fOrientation == B_VERTICAL) {
		float size = bounds.Width() + 1;
		return BRect(bounds.left, bounds.top + size, bounds.right,
			bounds.bottom - size);
	}
	float size = bounds.Height() + 1;
	return BRect(bounds.left + size, bounds.top, bounds.right - size,
		bounds.bottom);
}


BRect
BScrollBar::_Knob() const
{
	// A trough of 172 pixels with proportion 0.25 gives a knob of 43, leaving 129 free; value 50
	// in 0 to 100 starts it at floor(64.5) = 64. A proportion of 0 means none was set, and the
	// knob takes half the trough. In a trough shorter than kMinKnob the knob fills it.
	BRect trough = _Trough();
	float length = fOrientation == B_VERTICAL ? trough.Height() + 1
											  : trough.Width() + 1;
	float proportion = fProportion > 0 ? fProportion : 0.5f;
	float knob = std::min(length,
		std::max(kMinKnob, floorf(length * proportion)));
	float start = fMax > fMin
		? floorf((length - knob) * (fValue - fMin) / (fMax - fMin))
		: 0;
	if (fOrientation == B_VERTICAL)
		return BRect(trough.left, trough.top + start, trough.right,
			trough.top + start + knob - 1);
	return BRect(trough.left + start, trough.top,
		trough.left + start + knob - 1, trough.bottom);
}


float
BScrollBar::_Along(BPoint point) const
{
	return fOrientation == B_VERTICAL ? point.y : point.x;
}
