/*
 * Lets the user pick a whole number between two limits with a thumb on a bar. BarFrame lays out
 * the bar between the text rows, ThumbFrame places the thumb on it from Position(), and
 * ValueForPoint turns a mouse position back into a value; drawing and tracking share these three.
 * Dragging sends the modification message at each change and invokes the control once on release,
 * while keys and the wheel go through _StepTo and invoke at each change. Value changes pass
 * through a clamp to fMin and fMax, which the constructor and SetLimits keep in order.
 */
#include <Slider.h>

#include "ColorShade.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <String.h>
#include <Window.h>

#include <algorithm>
#include <math.h>
#include <stdlib.h>
#include <string.h>

using BPrivate::shade;

// The block thumb across the bar and along it.
static const float kThumbLength = 11;
// The pixels a block thumb sticks out on each side of the bar: with the default thickness of 6 it
// is 14 across.
static const float kThumbOverhang = 4;
static const float kHashLength = 4;


// NULL stays NULL, which stands for no label in the drawing and layout code. The copy comes from
// strdup, so it must go back through free and not delete.
static char*
copy_label(const char* label)
{
	return label != NULL ? strdup(label) : NULL;
}


BSlider::BSlider(BRect frame, const char* name, const char* label,
	BMessage* message, int32 minValue, int32 maxValue, thumb_style thumbType,
	uint32 resizingMode, uint32 flags)
	:
	BControl(frame, name, label, message, resizingMode, flags),
	fModificationMessage(NULL),
	fSnoozeAmount(20000),
	fMin(std::min(minValue, maxValue)),
	fMax(std::max(minValue, maxValue)),
	fKeyIncrement(1),
	fHashMarkCount(0),
	fHashMarks(B_HASH_MARKS_NONE),
	fMinLabel(NULL),
	fMaxLabel(NULL),
	fStyle(thumbType),
	fBarColor(shade(ui_color(B_PANEL_BACKGROUND_COLOR), 3, 4)),
	fFillColor(ui_color(B_CONTROL_HIGHLIGHT_COLOR)),
	fUseFill(false),
	fOrientation(B_HORIZONTAL),
	fBarThickness(6),
	fTracking(false),
	fValueAtPress(0),
	fGrabOffset(0)
{
	// Starts at the lower limit so that the value is in range from the beginning, even when the
	// limits leave out 0.
	BControl::SetValue(fMin);
}


BSlider::~BSlider()
{
	delete fModificationMessage;
	free(fMinLabel);
	free(fMaxLabel);
}


void
BSlider::Draw(BRect updateRect)
{
	DrawSlider();
}


// The order matters, as later parts paint over earlier ones: the thumb has to cover the bar and
// the text comes on top.
void
BSlider::DrawSlider()
{
	DrawBar();
	DrawHashMarks();
	DrawThumb();
	DrawFocusMark();
	DrawText();
}


void
BSlider::DrawBar()
{
	BRect bar = BarFrame();
	rgb_color panel = ViewColor();
	rgb_color border = shade(panel, IsEnabled() ? 1 : 5, IsEnabled() ? 2 : 8);
	rgb_color inside = IsEnabled() ? fBarColor : shade(fBarColor, 7, 6);
	SetHighColor(inside);
	FillRect(bar);
	if (fUseFill && IsEnabled()) {
		// The fill covers the side of the minimum, left or bottom, up to the middle of the thumb:
		// a thumb from 95 to 105 ends it at 100. The border is stroked afterwards so that the fill
		// doesn't hide it.
		BRect thumb = ThumbFrame();
		BRect filled = bar;
		if (fOrientation == B_HORIZONTAL)
			filled.right = floorf((thumb.left + thumb.right) / 2);
		else
			filled.top = floorf((thumb.top + thumb.bottom) / 2);
		if (filled.IsValid()) {
			SetHighColor(fFillColor);
			FillRect(filled);
		}
	}
	SetHighColor(border);
	StrokeRect(bar);
}


void
BSlider::DrawHashMarks()
{
	// A single mark has no spacing, and the division by count - 1 below would be by zero.
	if (fHashMarkCount < 2 || fHashMarks == B_HASH_MARKS_NONE)
		return;
	BRect bar = BarFrame();
	BRect marks = HashMarksFrame();
	rgb_color color = shade(ViewColor(), 1, 2);
	BeginLineArray(fHashMarkCount * 2);
	for (int32 i = 0; i < fHashMarkCount; i++) {
		// The first and last marks sit on the ends of the bar. Five marks on a bar from 5 to 195
		// fall at 5, 52, 100, 147 and 195.
		float fraction = (float)i / (fHashMarkCount - 1);
		if (fOrientation == B_HORIZONTAL) {
			float x = floorf(bar.left + fraction * bar.Width());
			if (fHashMarks & B_HASH_MARKS_TOP)
				AddLine(BPoint(x, marks.top),
					BPoint(x, marks.top + kHashLength - 1), color);
			if (fHashMarks & B_HASH_MARKS_BOTTOM)
				AddLine(BPoint(x, marks.bottom - kHashLength + 1),
					BPoint(x, marks.bottom), color);
		} else {
			float y = floorf(bar.bottom - fraction * bar.Height());
			if (fHashMarks & B_HASH_MARKS_LEFT)
				AddLine(BPoint(marks.left, y),
					BPoint(marks.left + kHashLength - 1, y), color);
			if (fHashMarks & B_HASH_MARKS_RIGHT)
				AddLine(BPoint(marks.right - kHashLength + 1, y),
					BPoint(marks.right, y), color);
		}
	}
	EndLineArray();
}


void
BSlider::DrawThumb()
{
	BRect thumb = ThumbFrame();
	rgb_color panel = ViewColor();
	rgb_color border = shade(panel, IsEnabled() ? 1 : 5, IsEnabled() ? 2 : 8);
	rgb_color face = IsEnabled() ? shade(panel, 9, 8) : panel;
	if (fStyle == B_BLOCK_THUMB) {
		SetHighColor(face);
		FillRect(thumb);
		SetHighColor(border);
		StrokeRect(thumb);
		return;
	}
	// A triangle pointing at the bar, one line per row.
	int32 rows = (int32)(fOrientation == B_HORIZONTAL ? thumb.Height()
													  : thumb.Width())
		+ 1;
	float half = fOrientation == B_HORIZONTAL ? thumb.Width() / 2
											  : thumb.Height() / 2;
	BeginLineArray(rows);
	for (int32 row = 0; row < rows; row++) {
		// Widens from a point to the full half width. A thumb 11 wide and 7 rows high has half = 5
		// and spreads of 0, 0, 1, 2, 3, 4 and 5. The max keeps a single row from dividing by zero.
		float spread = floorf(half * row / std::max(1, rows - 1));
		if (fOrientation == B_HORIZONTAL) {
			float center = floorf((thumb.left + thumb.right) / 2);
			float y = thumb.top + row;
			AddLine(BPoint(center - spread, y), BPoint(center + spread, y),
				row == rows - 1 ? border : face);
		} else {
			float center = floorf((thumb.top + thumb.bottom) / 2);
			float x = thumb.left + row;
			AddLine(BPoint(x, center - spread), BPoint(x, center + spread),
				row == rows - 1 ? border : face);
		}
	}
	EndLineArray();
}


void
BSlider::DrawFocusMark()
{
	if (!IsFocus() || !IsEnabled())
		return;
	BRect thumb = ThumbFrame();
	SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
	if (fOrientation == B_HORIZONTAL)
		StrokeLine(BPoint(thumb.left + 2, thumb.bottom + 2),
			BPoint(thumb.right - 2, thumb.bottom + 2));
	else
		StrokeLine(BPoint(thumb.right + 2, thumb.top + 2),
			BPoint(thumb.right + 2, thumb.bottom - 2));
}


void
BSlider::DrawText()
{
	rgb_color panel = ViewColor();
	rgb_color text = IsEnabled() ? ui_color(B_CONTROL_TEXT_COLOR)
								 : shade(panel, 5, 8);
	SetHighColor(text);
	SetLowColor(panel);
	BRect bounds = Bounds();
	font_height height;
	GetFontHeight(&height);
	float baseline = bounds.top + ceilf(height.ascent);
	const char* update = UpdateText();
	float updateWidth = update != NULL ? StringWidth(update) : 0;
	if (Label() != NULL) {
		BString label(Label());
		// The update text keeps its full width and the label gives way, with a gap of 6: in a
		// width of 200 with 30 for the update text, the label gets 164.
		TruncateString(&label, B_TRUNCATE_END,
			bounds.Width() - (updateWidth > 0 ? updateWidth + 6 : 0));
		DrawString(label.String(), BPoint(bounds.left, baseline));
	}
	if (update != NULL)
		DrawString(update, BPoint(bounds.right - updateWidth, baseline));

	if (fMinLabel == NULL && fMaxLabel == NULL)
		return;
	float limitsBaseline = bounds.bottom - ceilf(height.descent);
	if (fOrientation == B_HORIZONTAL) {
		if (fMinLabel != NULL)
			DrawString(fMinLabel, BPoint(bounds.left, limitsBaseline));
		if (fMaxLabel != NULL)
			DrawString(fMaxLabel,
				BPoint(bounds.right - StringWidth(fMaxLabel), limitsBaseline));
	} else {
		// Vertical: the maximum above the bar, the minimum below it.
		if (fMaxLabel != NULL)
			DrawString(fMaxLabel,
				BPoint(bounds.left,
					bounds.top + _TextHeight() + ceilf(height.ascent)));
		if (fMinLabel != NULL)
			DrawString(fMinLabel, BPoint(bounds.left, limitsBaseline));
	}
}


void
BSlider::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED && IsEnabled()) {
		float delta = 0;
		message->FindFloat("be:wheel_delta_y", &delta);
		// Down lowers the value, as on every desktop.
		if (delta != 0)
			_StepTo(Value() - (int32)lroundf(delta) * fKeyIncrement);
		return;
	}
	BControl::MessageReceived(message);
}


void
BSlider::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	if (!IsFocus())
		MakeFocus(true);
	fTracking = true;
	// Taken before the press can move the value, so that MouseUp sees a jump made by the press
	// itself as a change.
	fValueAtPress = Value();
	BRect thumb = ThumbFrame();
	fGrabOffset = 0;
	if (thumb.Contains(where)) {
		BPoint center((thumb.left + thumb.right) / 2,
			(thumb.top + thumb.bottom) / 2);
		// Remembers how far from the thumb's middle it was taken. With the middle at 100 and a
		// press at 103, a later move to 123 aims at 120; without this the thumb would jump at the
		// first move.
		fGrabOffset = fOrientation == B_HORIZONTAL ? where.x - center.x
												   : where.y - center.y;
		return;
	}
	int32 before = Value();
	// A press beside the thumb brings the value straight there, and the drag goes on from that
	// point with no offset.
	SetValue(ValueForPoint(where));
	if (Value() != before)
		_SendModification();
}


void
BSlider::MouseUp(BPoint where)
{
	if (!fTracking)
		return;
	fTracking = false;
	// Compares with the value at the press, so a drag that ends where it began sends modification
	// messages but doesn't invoke.
	if (Value() != fValueAtPress)
		Invoke();
}


void
BSlider::MouseMoved(BPoint where, uint32 transit, const BMessage*)
{
	if (!fTracking)
		return;
	if (fOrientation == B_HORIZONTAL)
		where.x -= fGrabOffset;
	else
		where.y -= fGrabOffset;
	int32 before = Value();
	SetValue(ValueForPoint(where));
	if (Value() != before)
		_SendModification();
}


// The arrow keys, Home and End are single bytes; longer input and other keys go on to BControl.
void
BSlider::KeyDown(const char* bytes, int32 numBytes)
{
	if (!IsEnabled() || numBytes != 1) {
		BControl::KeyDown(bytes, numBytes);
		return;
	}
	switch (bytes[0]) {
		case B_LEFT_ARROW:
		case B_DOWN_ARROW:
			_StepTo(Value() - fKeyIncrement);
			break;
		case B_RIGHT_ARROW:
		case B_UP_ARROW:
			_StepTo(Value() + fKeyIncrement);
			break;
		case B_HOME:
			_StepTo(fMin);
			break;
		case B_END:
			_StepTo(fMax);
			break;
		default:
			BControl::KeyDown(bytes, numBytes);
			break;
	}
}


void
BSlider::MakeFocus(bool focus)
{
	if (focus == IsFocus())
		return;
	BControl::MakeFocus(focus);
	// Draws the focus mark or takes it away.
	if (Window() != NULL)
		Invalidate();
}


void
BSlider::SetValue(int32 value)
{
	// std::clamp needs fMin <= fMax, so code that sets the limits must keep them in order.
	BControl::SetValue(std::clamp(value, fMin, fMax));
}


void
BSlider::SetPosition(float position)
{
	position = std::clamp(position, 0.0f, 1.0f);
	// Rounds to the nearest value, halves upward for positive steps: 0.25 between 0 and 10 is 2.5
	// and gives 3.
	SetValue(fMin + (int32)lroundf(position * ((float)fMax - fMin)));
}


float
BSlider::Position() const
{
	// Equal limits leave nothing to divide by, and the thumb rests at the start of the bar.
	if (fMax == fMin)
		return 0;
	return (float)((double)(Value() - fMin) / ((double)fMax - fMin));
}


// The slider owns the message from here on and deletes it on replacement or in its destructor.
// Passing the one already held must do nothing, or it would be deleted and then kept. NULL turns
// the messages off.
void
BSlider::SetModificationMessage(BMessage* message)
{
	if (message == fModificationMessage)
		return;
	delete fModificationMessage;
	fModificationMessage = message;
}


BMessage*
BSlider::ModificationMessage() const
{
	return fModificationMessage;
}


void
BSlider::SetSnoozeAmount(int32 microseconds)
{
	// A value outside this range becomes the nearer end, so 100 is stored as 5000.
	fSnoozeAmount = std::clamp<int32>(microseconds, 5000, 1000000);
}


int32
BSlider::SnoozeAmount() const
{
	return fSnoozeAmount;
}


void
BSlider::SetKeyIncrementValue(int32 value)
{
	// An increment of 0 would make the arrow keys and the wheel do nothing, and a negative one
	// would turn them round.
	fKeyIncrement = std::max<int32>(value, 1);
}


int32
BSlider::KeyIncrementValue() const
{
	return fKeyIncrement;
}


void
BSlider::SetHashMarkCount(int32 count)
{
	fHashMarkCount = std::max<int32>(count, 0);
	if (Window() != NULL)
		Invalidate();
}


int32
BSlider::HashMarkCount() const
{
	return fHashMarkCount;
}


void
BSlider::SetHashMarks(hash_mark_location where)
{
	fHashMarks = where;
	if (Window() != NULL)
		Invalidate();
}


hash_mark_location
BSlider::HashMarks() const
{
	return fHashMarks;
}


void
BSlider::SetLimitLabels(const char* minLabel, const char* maxLabel)
{
	// Both copies are made before the old labels are freed, since a caller may pass in what
	// MinLimitLabel() or MaxLimitLabel() returned.
	char* minCopy = copy_label(minLabel);
	char* maxCopy = copy_label(maxLabel);
	free(fMinLabel);
	free(fMaxLabel);
	fMinLabel = minCopy;
	fMaxLabel = maxCopy;
	if (Window() != NULL)
		Invalidate();
}


const char*
BSlider::MinLimitLabel() const
{
	return fMinLabel;
}


const char*
BSlider::MaxLimitLabel() const
{
	return fMaxLabel;
}


void
BSlider::SetLimits(int32 minimum, int32 maximum)
{
	if (minimum > maximum)
		std::swap(minimum, maximum);
	fMin = minimum;
	fMax = maximum;
	// The value stays within the new limits.
	int32 value = Value();
	// A value of 80 under new limits of 0 to 50 becomes 50. This method doesn't call Invoke or
	// send the modification message.
	BControl::SetValue(std::clamp(value, fMin, fMax));
	if (Window() != NULL)
		Invalidate();
}


void
BSlider::GetLimits(int32* minimum, int32* maximum) const
{
	if (minimum != NULL)
		*minimum = fMin;
	if (maximum != NULL)
		*maximum = fMax;
}


void
BSlider::SetStyle(thumb_style style)
{
	fStyle = style;
	if (Window() != NULL)
		Invalidate();
}


thumb_style
BSlider::Style() const
{
	return fStyle;
}


void
BSlider::SetBarColor(rgb_color color)
{
	fBarColor = color;
	if (Window() != NULL)
		Invalidate();
}


rgb_color
BSlider::BarColor() const
{
	return fBarColor;
}


void
BSlider::UseFillColor(bool useFill, const rgb_color* color)
{
	fUseFill = useFill;
	// NULL keeps the fill color used so far, so the fill can be switched off and on without naming
	// the color again.
	if (color != NULL)
		fFillColor = *color;
	if (Window() != NULL)
		Invalidate();
}


bool
BSlider::FillColor(rgb_color* color) const
{
	// The caller's color is left untouched while the fill is off, so check the result before using
	// it.
	if (color != NULL && fUseFill)
		*color = fFillColor;
	return fUseFill;
}


void
BSlider::SetOrientation(orientation direction)
{
	fOrientation = direction;
	if (Window() != NULL)
		Invalidate();
}


orientation
BSlider::Orientation() const
{
	return fOrientation;
}


void
BSlider::SetBarThickness(float thickness)
{
	// At least one pixel, because BarFrame counts the far edge as thickness - 1 from the near one.
	fBarThickness = std::max(1.0f, roundf(thickness));
	if (Window() != NULL)
		Invalidate();
}


float
BSlider::BarThickness() const
{
	return fBarThickness;
}


BRect
BSlider::BarFrame() const
{
	BRect bounds = Bounds();
	// Half a thumb is left free at both ends, so the thumb stays inside the bounds at either
	// limit. In bounds of 0, 0, 200, 40 without text and with thickness 6, the horizontal bar is
	// 5, 17, 195, 22.
	float inset = floorf(kThumbLength / 2);
	float top = bounds.top + _TextHeight();
	float bottom = bounds.bottom - _LimitsHeight();
	if (fOrientation == B_HORIZONTAL) {
		float middle = floorf((top + bottom - fBarThickness + 1) / 2);
		return BRect(bounds.left + inset, middle, bounds.right - inset,
			middle + fBarThickness - 1);
	}
	float middle = floorf((bounds.left + bounds.right - fBarThickness + 1) / 2);
	return BRect(middle, top + inset, middle + fBarThickness - 1,
		bottom - inset);
}


BRect
BSlider::HashMarksFrame() const
{
	BRect bar = BarFrame();
	// The marks begin just past the block thumb's overhang, so the thumb never covers them: with a
	// bar from 17 to 22 the thumb spans 13 to 26 and the marks take 9 to 12 and 27 to 30.
	float reach = kThumbOverhang + kHashLength;
	if (fOrientation == B_HORIZONTAL)
		return BRect(bar.left, bar.top - reach, bar.right, bar.bottom + reach);
	return BRect(bar.left - reach, bar.top, bar.right + reach, bar.bottom);
}


BRect
BSlider::ThumbFrame() const
{
	BRect bar = BarFrame();
	float half = floorf(kThumbLength / 2);
	if (fOrientation == B_HORIZONTAL) {
		// On a bar from 5 to 195, position 0.5 puts the middle at 100 and the thumb from 95 to
		// 105.
		float center = floorf(bar.left + Position() * bar.Width() + 0.5f);
		if (fStyle == B_TRIANGLE_THUMB)
			return BRect(center - half, bar.bottom - 1, center + half,
				bar.bottom + half);
		return BRect(center - half, bar.top - kThumbOverhang, center + half,
			bar.bottom + kThumbOverhang);
	}
	// Vertical sliders count from the bottom, so the maximum is at the top; ValueForPoint and the
	// hash marks must agree on this.
	float center = floorf(bar.bottom - Position() * bar.Height() + 0.5f);
	if (fStyle == B_TRIANGLE_THUMB)
		return BRect(bar.right - 1, center - half, bar.right + half,
			center + half);
	return BRect(bar.left - kThumbOverhang, center - half,
		bar.right + kThumbOverhang, center + half);
}


int32
BSlider::ValueForPoint(BPoint point) const
{
	BRect bar = BarFrame();
	double position;
	if (fOrientation == B_HORIZONTAL)
		position = bar.Width() > 0 ? (point.x - bar.left) / bar.Width() : 0;
	else
		position = bar.Height() > 0 ? (bar.bottom - point.y) / bar.Height() : 0;
	// Points beyond the ends count as the ends, so a drag past the bar holds at the limit. On a
	// bar from 5 to 195 with limits 0 to 100, x = 52 is 47 / 190 = 0.247 and gives 25.
	position = std::clamp(position, 0.0, 1.0);
	return fMin + (int32)llround(position * ((double)fMax - fMin));
}


// There is no text by default. A subclass that returns one gets it drawn at the right of the label
// row, and _TextHeight makes room for it even without a label.
const char*
BSlider::UpdateText() const
{
	return NULL;
}


float
BSlider::_TextHeight() const
{
	if (Label() == NULL && UpdateText() == NULL)
		return 0;
	font_height height;
	GetFontHeight(&height);
	// Rounds up to whole pixels and adds a gap of 2: ascent 9.3 and descent 2.4 need 14. BarFrame
	// asks anew each time, so the bar follows the font and the label.
	return ceilf(height.ascent + height.descent) + 2;
}


float
BSlider::_LimitsHeight() const
{
	// One label is enough to reserve the row at the bottom; with neither, the bar gets the space.
	if (fMinLabel == NULL && fMaxLabel == NULL)
		return 0;
	font_height height;
	GetFontHeight(&height);
	return ceilf(height.ascent + height.descent) + 2;
}


void
BSlider::_SendModification()
{
	if (fModificationMessage == NULL)
		return;
	// Outside a window there is nobody to address, and an empty BMessenger is passed.
	_SendCopy(fModificationMessage, this, "be:value", Value(),
		Window() != NULL ? BMessenger(Window()) : BMessenger());
}


void
BSlider::_StepTo(int32 value)
{
	int32 before = Value();
	SetValue(value);
	// Compares after SetValue has clamped, so a step up at the maximum changes nothing and doesn't
	// invoke.
	if (Value() != before)
		Invoke();
}
