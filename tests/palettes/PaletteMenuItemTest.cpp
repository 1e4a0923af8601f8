/*
 * Draws palette items into a window that is not shown and reads the pixels back from its bitmap.
 * MenuCanvas supplies the locked window and its menu, SizedItem lets a test choose the width of an
 * item, and Argb turns a colour into the form the pixels have. The tests look at the strip of
 * swatches along the bottom of an item's frame, at the label above it and at who owns the palette.
 */
#include <gtest/gtest.h>

#include <InterfaceDefs.h>
#include <Menu.h>
#include <Message.h>
#include <Window.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "DefaultPalette.h"
#include "PaletteMenuItem.h"

namespace {

rgb_color*
HeapPalette(int count)
{
	// The item that is given this array frees it, so a test must not.
	rgb_color* palette = (rgb_color*)malloc(count * sizeof(rgb_color));
	// Red goes up by one at each step, so neighbours differ: entry 0 is 0, 40, 200 and entry 1 is
	// 1, 45, 199.
	for (int i = 0; i < count; i++)
		palette[i] = make_color(i % 256, (i * 5 + 40) % 256, 200 - i % 200);
	return palette;
}


// An item whose content is as wide as the test asks, so its frame can be
// given a chosen width; the drawing is the real item's.
class SizedItem : public PaletteMenuItem {
public:
	SizedItem(rgb_color* palette, int count, const char* label, float width)
		:
		PaletteMenuItem(palette, count, label, new BMessage('SetC'), 0, 0),
		fWidth(width)
	{
	}

	// Gives a test a way to draw the content directly, without going through the menu's Draw().
	void DrawContentNow() { DrawContent(); }

protected:
	virtual void GetContentSize(float* width, float* height)
	{
		// The base class still sets the height; only the width is replaced.
		PaletteMenuItem::GetContentSize(width, height);
		*width = fWidth;
	}

private:
	float fWidth;
};


// A column menu in a window that is never shown, locked while it lives.
class MenuCanvas {
public:
	MenuCanvas()
		:
		fWindow(new BWindow(BRect(50, 50, 249, 99), "menu", B_TITLED_WINDOW, 0)),
		fMenu(new BMenu("palettes"))
	{
		fWindow->AddChild(fMenu);
		// The lock is kept until the destructor, so tests can use the menu without locking.
		fWindow->Lock();
	}

	// Quit() must be called with the window locked. It destroys the window along with the menu and
	// its items, so pixels and palettes have to be read before the canvas goes.
	~MenuCanvas() { fWindow->Quit(); }

	BMenu* Menu() const { return fMenu; }

	uint32 Pixel(int32 x, int32 y) const
	{
		// The bitmap covers the window, so the menu's coordinates are converted first; it is
		// stored row by row, hence y times the width plus x.
		BPoint point = fMenu->ConvertToParent(BPoint(x, y));
		return fWindow->_Bits()[(int32)point.y * fWindow->_BitsWidth()
			+ (int32)point.x];
	}

	// An item whose frame is exactly frameWidth + 1 pixels wide.
	SizedItem* AddSized(rgb_color* palette, int count, float frameWidth)
	{
		// A throwaway item of content width 50 shows how much the menu adds around the content. If
		// its frame came out 70 wide, extra would be 20, and a wish for 99 would ask for content
		// of 79.
		SizedItem* probe = new SizedItem(NULL, 0, "", 50);
		fMenu->AddItem(probe);
		float extra = probe->Frame().Width() - 50;
		// Removal hands the item back to the caller, so it must come before the delete.
		fMenu->RemoveItem(probe);
		delete probe;

		SizedItem* item = new SizedItem(palette, count, "", frameWidth - extra);
		fMenu->AddItem(item);
		return item;
	}

private:
	BWindow*	fWindow;
	BMenu*		fMenu;
};


uint32
Argb(rgb_color color)
{
	// The casts keep the shifts unsigned; an alpha of 255 shifted by 24 would not fit a signed
	// int. Opaque 255, 128, 0 gives 0xffff8000.
	return (uint32)color.alpha << 24 | (uint32)color.red << 16
		| (uint32)color.green << 8 | color.blue;
}


int32
Round(float value)
{
	// Halves go up: 49.5 becomes 50.
	return (int32)floorf(value + 0.5f);
}


TEST(PaletteMenuItem, EightSwatchesOfEqualWidthAcrossTheFrame)
{
	MenuCanvas canvas;
	rgb_color* palette = HeapPalette(8);
	SizedItem* item = canvas.AddSized(palette, 8, 99);
	BRect frame = item->Frame();
	ASSERT_EQ(99, frame.Width());
	canvas.Menu()->Draw(canvas.Menu()->Bounds());

	// 12.375 pixels each, each edge rounded, a later swatch drawn over the
	// pixel it shares with the one before.
	const int32 firstColumn[] = {0, 12, 25, 37, 50, 62, 74, 87, 100};
	int32 left = Round(frame.left);
	// Swatch 2 starts at 2 * 12.375 = 24.75, rounded to 25, and runs up to column 36, because
	// swatch 3 starts at 37.125, rounded to 37. The final 100 is one past the last column, 99.
	for (int32 swatch = 0; swatch < 8; swatch++) {
		for (int32 x = firstColumn[swatch]; x < firstColumn[swatch + 1]; x++) {
			for (int32 y = Round(frame.bottom) - 1; y <= Round(frame.bottom);
				 y++) {
				ASSERT_EQ(Argb(palette[swatch]), canvas.Pixel(left + x, y))
					<< "column " << x << " row " << y;
			}
		}
	}
	// Only the bottom two rows.
	uint32 background = Argb(ui_color(B_MENU_BACKGROUND_COLOR));
	// The row just above the strip must still be plain background.
	for (int32 x = 0; x < 100; x++)
		EXPECT_EQ(background, canvas.Pixel(left + x, Round(frame.bottom) - 2));
}


TEST(PaletteMenuItem, OneColourSpansTheWholeItem)
{
	MenuCanvas canvas;
	rgb_color* palette = HeapPalette(1);
	SizedItem* item = canvas.AddSized(palette, 1, 60);
	canvas.Menu()->Draw(canvas.Menu()->Bounds());

	BRect frame = item->Frame();
	for (int32 x = Round(frame.left); x <= Round(frame.right); x++)
		EXPECT_EQ(Argb(palette[0]), canvas.Pixel(x, Round(frame.bottom)));
}


TEST(PaletteMenuItem, FiveHundredColoursEndAtTheRightEdge)
{
	MenuCanvas canvas;
	rgb_color* palette = HeapPalette(500);
	// A frame 120 wide has 121 columns for 500 colours, so about four compete for each. Inside,
	// any colour of the palette will do, but the last column must show the last one.
	SizedItem* item = canvas.AddSized(palette, 500, 120);
	canvas.Menu()->Draw(canvas.Menu()->Bounds());

	BRect frame = item->Frame();
	int32 y = Round(frame.bottom);
	std::vector<uint32> colors;
	for (int i = 0; i < 500; i++)
		colors.push_back(Argb(palette[i]));
	for (int32 x = Round(frame.left); x <= Round(frame.right); x++) {
		EXPECT_NE(colors.end(),
			std::find(colors.begin(), colors.end(), canvas.Pixel(x, y)))
			<< "column " << x;
	}
	EXPECT_EQ(colors.back(), canvas.Pixel(Round(frame.right), y));
}


TEST(PaletteMenuItem, RestoresTheHighColourAndStillDrawsTheLabel)
{
	MenuCanvas canvas;
	SizedItem* item = new SizedItem(HeapPalette(8), 8, "Fire", 60);
	BMenu* menu = canvas.Menu();
	menu->AddItem(item);
	menu->Draw(menu->Bounds());

	BRect frame = item->Frame();
	uint32 background = Argb(ui_color(B_MENU_BACKGROUND_COLOR));
	bool labelInk = false;
	// The loop ends before the two rows of the strip, so ink found here comes from the label and
	// not from a swatch.
	for (int32 y = Round(frame.top); y < Round(frame.bottom) - 1; y++) {
		for (int32 x = Round(frame.left); x <= Round(frame.right); x++)
			labelInk = labelInk || canvas.Pixel(x, y) != background;
	}
	EXPECT_TRUE(labelInk);

	// The swatches need high colours of their own, so the one set beforehand must be back once the
	// content is drawn.
	rgb_color high = make_color(12, 34, 56);
	menu->SetHighColor(high);
	item->DrawContentNow();
	EXPECT_EQ(high, menu->HighColor());
}


TEST(PaletteMenuItem, NullPaletteDrawsTheLabelOnly)
{
	MenuCanvas canvas;
	SizedItem* item = new SizedItem(NULL, 0, "Fire", 60);
	canvas.Menu()->AddItem(item);
	canvas.Menu()->Draw(canvas.Menu()->Bounds());

	BRect frame = item->Frame();
	uint32 background = Argb(ui_color(B_MENU_BACKGROUND_COLOR));
	for (int32 x = Round(frame.left); x <= Round(frame.right); x++)
		EXPECT_EQ(background, canvas.Pixel(x, Round(frame.bottom)));

	// A value that no palette here has: without a palette the count must not be written, so it
	// stays 77.
	int colors = 77;
	EXPECT_EQ(nullptr, item->Palette(&colors));
	EXPECT_EQ(77, colors);
}


TEST(PaletteMenuItem, LendsItsPaletteAndFreesItOnce)
{
	rgb_color* palette = HeapPalette(5);
	PaletteMenuItem* item = new PaletteMenuItem(palette, 5, "Ice",
		new BMessage('SetC'), 0, 0);
	int colors = 0;
	// The same pointer comes back, lent and not copied, so it is not freed here.
	EXPECT_EQ(palette, item->Palette(&colors));
	EXPECT_EQ(5, colors);
	EXPECT_STREQ("Ice", item->Label());
	// The leak and double-free checkers see the rest.
	delete item;
}

}	// namespace
