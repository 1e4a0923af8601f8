#ifndef _SCREEN_H
#define _SCREEN_H

#include <GraphicsDefs.h>
#include <Rect.h>

class BWindow;

typedef struct {
	int32		id;
} screen_id;

extern const screen_id B_MAIN_SCREEN_ID;

// There is one screen: every window is on it.
class BScreen {
public:
							BScreen(screen_id id = B_MAIN_SCREEN_ID);
							BScreen(BWindow* window);
							~BScreen();

			bool			IsValid();
			status_t		SetToNext();
			screen_id		ID();
			BRect			Frame();
			color_space		ColorSpace();

private:
			bool			fValid;
};

#endif
