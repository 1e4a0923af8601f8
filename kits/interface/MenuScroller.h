#ifndef _MENU_SCROLLER_H
#define _MENU_SCROLLER_H

#include <View.h>

namespace BPrivate {

class MenuWindow;

// One end of a menu taller than the screen: a strip with an arrow over
// the menu's first or last visible row. While the pointer rests on it the
// menu scrolls that way, a row per pulse.
class MenuScroller : public BView {
public:
	enum Direction { kUp, kDown };

							MenuScroller(BRect frame, Direction direction);

	virtual	void			Draw(BRect updateRect);
	virtual	void			Pulse();
	virtual	void			MouseDown(BPoint where);
	virtual	void			MessageReceived(BMessage* message);

	// False at the end the arrow points to: drawn faded.
			void			SetActive(bool active);

private:
			MenuWindow*		_Window() const;

			Direction		fDirection;
			bool			fActive;
};

}	// namespace BPrivate

#endif
