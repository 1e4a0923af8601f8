/*
 * Lets tests draw into a window's buffer and read the pixels back.
 */
#include "Canvas.h"

#include <View.h>
#include <Window.h>


// BRect edges are inclusive, so a width of 40 spans 0 to 39.
Canvas::Canvas(int32 width, int32 height)
	:
	fWindow(new BWindow(BRect(100, 100, 100 + width - 1, 100 + height - 1),
		"canvas", B_TITLED_WINDOW, 0)),
	fView(new BView(BRect(0, 0, width - 1, height - 1), "canvas", B_FOLLOW_ALL,
		B_WILL_DRAW)),
	fWidth(width),
	fHeight(height)
{
	fWindow->AddChild(fView);
	fWindow->Lock();
}


Canvas::~Canvas()
{
	fWindow->Quit();
}


uint32
Canvas::Pixel(int32 x, int32 y) const
{
	// Rows are stepped by the buffer's own width, not fWidth.
	return fWindow->_Bits()[y * fWindow->_BitsWidth() + x];
}


void
Canvas::Fill(rgb_color color)
{
	rgb_color high = fView->HighColor();
	fView->SetHighColor(color);
	fView->FillRect(fView->Bounds());
	fView->SetHighColor(high);
}


uint32
Canvas::Argb(rgb_color color)
{
	// For example, {1, 2, 3, 255} becomes 0xff010203.
	return (uint32)color.alpha << 24 | (uint32)color.red << 16
		| (uint32)color.green << 8 | color.blue;
}
