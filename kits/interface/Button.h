#ifndef _BUTTON_H
#define _BUTTON_H

#include <Control.h>

class BButton : public BControl {
public:
							BButton(BRect frame, const char* name,
								const char* label, BMessage* message,
								uint32 resizingMode = B_FOLLOW_LEFT
									| B_FOLLOW_TOP,
								uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual					~BButton();

	virtual	void			Draw(BRect updateRect);
	virtual	void			MouseDown(BPoint where);
	virtual	void			MouseMoved(BPoint where, uint32 transit,
								const BMessage* dragMessage);
	virtual	void			MouseUp(BPoint where);
	virtual	void			KeyDown(const char* bytes, int32 numBytes);

	// The default button answers Enter in its window; it is drawn with a
	// heavier frame.
	virtual	void			MakeDefault(bool flag);
			bool			IsDefault() const;

private:
			bool			fPressed;
			bool			fInside;
			bool			fDefault;
};

#endif
