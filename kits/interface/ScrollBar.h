#ifndef _SCROLL_BAR_H
#define _SCROLL_BAR_H

#include <InterfaceDefs.h>
#include <View.h>

#define B_V_SCROLL_BAR_WIDTH	14.0f
#define B_H_SCROLL_BAR_HEIGHT	14.0f

namespace BPrivate {
class ScrollTarget;
}	// namespace BPrivate

// A bar with an arrow at each end and a knob between them whose length is
// the part of the target that shows. Arrows move by the small step, a
// press beside the knob by the big one, the knob follows a drag; each
// change of value scrolls the target.
class BScrollBar : public BView {
public:
							BScrollBar(BRect frame, const char* name,
								BView* target, float min, float max,
								orientation direction);
	virtual					~BScrollBar();

	virtual	void			Draw(BRect updateRect);
	virtual	void			MessageReceived(BMessage* message);
	virtual	void			MouseDown(BPoint where);
	virtual	void			MouseUp(BPoint where);
	virtual	void			MouseMoved(BPoint where, uint32 transit,
								const BMessage* dragMessage);

			void			SetValue(float value);
			float			Value() const;
			void			SetProportion(float proportion);
			float			Proportion() const;
			void			SetRange(float min, float max);
			void			GetRange(float* min, float* max) const;
			void			SetSteps(float smallStep, float largeStep);
			void			GetSteps(float* smallStep, float* largeStep) const;
			void			SetTarget(BView* target);
			BView*			Target() const;
			orientation		Orientation() const;

	// The value changed: the target scrolls there.
	virtual	void			ValueChanged(float newValue);

	// Layer's own: the target is being deleted.
			void			_TargetGone();

private:
			BRect			_Trough() const;
			BRect			_Knob() const;
			float			_Along(BPoint point) const;

			BView*			fTarget;
			BPrivate::ScrollTarget* fScrollTarget;
			orientation		fOrientation;
			float			fMin;
			float			fMax;
			float			fValue;
			float			fProportion;
			float			fSmallStep;
			float			fLargeStep;
			// While the knob is dragged: where along the bar it was taken
			// and the value then.
			bool			fDragging;
			float			fDragStart;
			float			fDragValue;
};

#endif
