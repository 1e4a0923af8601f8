#ifndef _SLIDER_H
#define _SLIDER_H

#include <Control.h>

enum hash_mark_location {
	B_HASH_MARKS_NONE = 0,
	B_HASH_MARKS_TOP = 1,
	B_HASH_MARKS_LEFT = 1,
	B_HASH_MARKS_BOTTOM = 2,
	B_HASH_MARKS_RIGHT = 2,
	B_HASH_MARKS_BOTH = 3
};

enum thumb_style {
	B_BLOCK_THUMB,
	B_TRIANGLE_THUMB
};

// A value between two limits, set by dragging the thumb (a press on the
// bar moves it there first), by the arrow keys, Home and End, and by the
// wheel. While the thumb is dragged every change sends the modification
// message; the control's own message goes when the button comes up with
// a new value, and at each key. Both carry "be:value".
class BSlider : public BControl {
public:
							BSlider(BRect frame, const char* name,
								const char* label, BMessage* message,
								int32 minValue, int32 maxValue,
								thumb_style thumbType = B_BLOCK_THUMB,
								uint32 resizingMode = B_FOLLOW_LEFT_TOP,
								uint32 flags = B_NAVIGABLE | B_WILL_DRAW
									| B_FRAME_EVENTS);
	virtual					~BSlider();

	virtual	void			Draw(BRect updateRect);
	virtual	void			MessageReceived(BMessage* message);
	virtual	void			MouseDown(BPoint where);
	virtual	void			MouseUp(BPoint where);
	virtual	void			MouseMoved(BPoint where, uint32 transit,
								const BMessage* dragMessage);
	virtual	void			KeyDown(const char* bytes, int32 numBytes);
	virtual	void			MakeFocus(bool focus = true);

	// Kept within the limits.
	virtual	void			SetValue(int32 value);
			void			SetPosition(float position);
			float			Position() const;

	virtual	void			SetModificationMessage(BMessage* message);
			BMessage*		ModificationMessage() const;
	// Kept for callers of the platform's call; a drag here is told by the
	// mouse messages, without polling.
	virtual	void			SetSnoozeAmount(int32 microseconds);
			int32			SnoozeAmount() const;

	virtual	void			SetKeyIncrementValue(int32 value);
			int32			KeyIncrementValue() const;
	virtual	void			SetHashMarkCount(int32 count);
			int32			HashMarkCount() const;
	virtual	void			SetHashMarks(hash_mark_location where);
			hash_mark_location HashMarks() const;
	virtual	void			SetLimitLabels(const char* minLabel,
								const char* maxLabel);
			const char*		MinLimitLabel() const;
			const char*		MaxLimitLabel() const;
	virtual	void			SetLimits(int32 minimum, int32 maximum);
			void			GetLimits(int32* minimum, int32* maximum) const;
	virtual	void			SetStyle(thumb_style style);
			thumb_style		Style() const;
	virtual	void			SetBarColor(rgb_color color);
			rgb_color		BarColor() const;
	// The bar's part from the minimum to the thumb in color.
	virtual	void			UseFillColor(bool useFill,
								const rgb_color* color = NULL);
			bool			FillColor(rgb_color* color) const;
	virtual	void			SetOrientation(orientation direction);
			orientation		Orientation() const;
	virtual	void			SetBarThickness(float thickness);
			float			BarThickness() const;

	virtual	BRect			BarFrame() const;
	virtual	BRect			HashMarksFrame() const;
	virtual	BRect			ThumbFrame() const;
	// The value the thumb would have at a point of the view.
	virtual	int32			ValueForPoint(BPoint point) const;
	// Shown at the right end above the bar; NULL for nothing.
	virtual	const char*		UpdateText() const;

	virtual	void			DrawSlider();
	virtual	void			DrawBar();
	virtual	void			DrawHashMarks();
	virtual	void			DrawThumb();
	virtual	void			DrawFocusMark();
	virtual	void			DrawText();

private:
			float			_TextHeight() const;
			float			_LimitsHeight() const;
			void			_SendModification();
			// A key or the wheel moved the value.
			void			_StepTo(int32 value);

			BMessage*		fModificationMessage;
			int32			fSnoozeAmount;
			int32			fMin;
			int32			fMax;
			int32			fKeyIncrement;
			int32			fHashMarkCount;
			hash_mark_location fHashMarks;
			char*			fMinLabel;
			char*			fMaxLabel;
			thumb_style		fStyle;
			rgb_color		fBarColor;
			rgb_color		fFillColor;
			bool			fUseFill;
			orientation		fOrientation;
			float			fBarThickness;

			bool			fTracking;
			int32			fValueAtPress;
			// From the thumb's centre to where it was taken, along the bar.
			float			fGrabOffset;
};

#endif
