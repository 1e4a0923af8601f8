#ifndef CANVAS_H
#define CANVAS_H

#include <GraphicsDefs.h>

class BView;
class BWindow;

// A view in a window that is never shown, locked for the test's whole life,
// so drawing goes straight into the window's pixels.
class Canvas {
public:
							Canvas(int32 width, int32 height);
							~Canvas();

			BView*			View() const { return fView; }
			uint32			Pixel(int32 x, int32 y) const;
			void			Fill(rgb_color color);
			int32			Width() const { return fWidth; }
			int32			Height() const { return fHeight; }

	static	uint32			Argb(rgb_color color);

private:
			BWindow*		fWindow;
			BView*			fView;
			int32			fWidth;
			int32			fHeight;
};

#endif
