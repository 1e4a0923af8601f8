#ifndef PLAYER_SLIDER_H
#define PLAYER_SLIDER_H

#include <Slider.h>

// The seek bar and the volume slider: the arrow keys, Home and End move
// it; the player's other plain keys still reach the song view it sits
// in. While dragged it keeps to the pointer, whatever the player says.
class PlayerSlider : public BSlider {
public:
							PlayerSlider(BRect frame, const char* name,
								BMessage* message, int32 minValue,
								int32 maxValue, uint32 resizingMode);

	virtual	void			MouseDown(BPoint where);
	virtual	void			MouseUp(BPoint where);
	virtual	void			KeyDown(const char* bytes, int32 numBytes);

			bool			IsDragged() const { return fDragged; }
	// The player's value, unless the user holds the thumb.
			void			Follow(int32 value);

private:
			bool			fDragged;
};

#endif
