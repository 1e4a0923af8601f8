/*
 * A BSlider that leaves the thumb to the user during a drag: MouseDown sets fDragged, MouseUp
 * clears it, and Follow drops the player's values in between.
 */
#include "windows/PlayerSlider.h"

#include <InterfaceDefs.h>


PlayerSlider::PlayerSlider(BRect frame, const char* name, BMessage* message,
	int32 minValue, int32 maxValue, uint32 resizingMode)
	:
	BSlider(frame, name, NULL, message, minValue, maxValue, B_BLOCK_THUMB,
		resizingMode),
	fDragged(false)
{
	SetBarThickness(5);
}


void
PlayerSlider::MouseDown(BPoint where)
{
	// A disabled slider can't be dragged, so it goes on following the player.
	fDragged = IsEnabled();
	BSlider::MouseDown(where);
}


void
PlayerSlider::MouseUp(BPoint where)
{
	// The flag falls only after BSlider has handled the release, so that a Follow during that call
	// can't move the thumb.
	BSlider::MouseUp(where);
	fDragged = false;
}


void
PlayerSlider::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1) {
		switch (bytes[0]) {
			case B_LEFT_ARROW:
			case B_RIGHT_ARROW:
			case B_UP_ARROW:
			case B_DOWN_ARROW:
			case B_HOME:
			case B_END:
				BSlider::KeyDown(bytes, numBytes);
				return;
		}
	}
	if (Parent() != NULL)
		Parent()->KeyDown(bytes, numBytes);
}


void
PlayerSlider::Follow(int32 value)
{
	if (!fDragged)
		SetValue(value);
}
