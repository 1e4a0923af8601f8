/*
 * Draws through views and reads the result back from the buffer of a 50 by 30 window. A fixture
 * test paints through fView or a child view, then compares Changed, ChangedBox or Pixel with what
 * it expects. Clear between steps whitens the buffer, so a comparison sees only what was drawn
 * since. It leaves colours, drawing mode and added views alone, and these carry on to the end of
 * the test.
 */
#include "PixelFixture.h"

#include <InterfaceDefs.h>

static const rgb_color kRed = {255, 0, 0, 255};
static const rgb_color kBlue = {0, 0, 255, 255};
// Buffer pixels hold alpha in the top byte, then red, green and blue, so these are kRed and kBlue
// as Pixel returns them.
static const uint32 kRedPixel = 0xffff0000u;
static const uint32 kBluePixel = 0xff0000ffu;

TEST_F(PixelTest, FillRectRoundsEachEdgeToTheNearestPixel)
{
	// Halves round up: an edge at 0.5 lands on pixel 1 and one at 1.5 on pixel 2, while 1.49 stays
	// on 1.
	struct Case {
		BRect rect;
		BRect pixels;
	} cases[] = {
		{BRect(0, 0, 33, 15), BRect(0, 0, 33, 15)},
		{BRect(2, 3, 2, 3), BRect(2, 3, 2, 3)},
		{BRect(1.4f, 2.6f, 3.5f, 4.49f), BRect(1, 3, 4, 4)},
		{BRect(0.5f, 0.5f, 1.49f, 1.5f), BRect(1, 1, 1, 2)},
	};
	fView->SetHighColor(kRed);
	for (const Case& c : cases) {
		Clear();
		fView->FillRect(c.rect);
		EXPECT_EQ(c.pixels, ChangedBox())
			<< c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
			<< c.rect.bottom;
		BRect box = ChangedBox();
		// The box alone would also match an outline, so the pixels are counted too. Edges are
		// inclusive: the first case is 34 by 16, or 544 pixels.
		EXPECT_EQ((box.IntegerWidth() + 1) * (box.IntegerHeight() + 1),
			(int32)Changed().size())
			<< "filled solid";
	}
	Clear();
	fView->FillRect(BRect(5, 5, 4, 9));
	EXPECT_TRUE(Changed().empty()) << "an invalid rectangle fills nothing";
}


TEST_F(PixelTest, StrokeRectIsTheRingOfTheFilledArea)
{
	fView->SetHighColor(kRed);
	fView->StrokeRect(BRect(2, 3, 33.2f, 15));
	EXPECT_EQ(BRect(2, 3, 33, 15), ChangedBox());
	// 32 columns by 13 rows: two rows of 32 and two columns of 11.
	EXPECT_EQ(2 * 32 + 2 * 11, (int32)Changed().size());
	EXPECT_EQ(kRedPixel, Pixel(2, 3));
	EXPECT_EQ(kRedPixel, Pixel(33, 15));
	// The first pixel inside the top left corner of the ring must stay white.
	EXPECT_EQ(kWhite, Pixel(3, 4));

	Clear();
	// Left equals right, so both sides fall on column 4, rows 4 to 8.
	fView->StrokeRect(BRect(4, 4, 4, 8));
	EXPECT_EQ(5u, Changed().size()) << "a one-pixel-wide ring is one column";
}


TEST_F(PixelTest, PatternsPickHighOrLowColour)
{
	fView->SetHighColor(kRed);
	fView->SetLowColor(kBlue);
	// The pattern chooses the colour, so this paints blue although the high colour is red.
	fView->FillRect(BRect(0, 0, 3, 0), B_SOLID_LOW);
	EXPECT_EQ(kBluePixel, Pixel(0, 0));
	EXPECT_EQ(kBluePixel, Pixel(3, 0));
	fView->StrokeRect(BRect(0, 2, 3, 3), B_SOLID_HIGH);
	EXPECT_EQ(kRedPixel, Pixel(1, 2));
	fView->FillRect(BRect(0, 5, 7, 6), B_MIXED_COLORS);
	// Mixed colours alternate like a chessboard, so neighbours differ both across and down. The
	// loop ends at 6 because x + 1 is then 7, the last filled column.
	for (int32 x = 0; x < 7; x++) {
		EXPECT_NE(Pixel(x, 5), Pixel(x + 1, 5)) << x;
		EXPECT_NE(Pixel(x, 5), Pixel(x, 6)) << x;
	}
	EXPECT_EQ(kWhite, Pixel(8, 5));
}


TEST_F(PixelTest, DrawingModesCombineWithWhatIsThere)
{
	struct Case {
		drawing_mode mode;
		uint32 expected;
	} cases[] = {
		{B_OP_COPY, 0xffff0000u},
		{B_OP_OVER, 0xffff0000u},
		{B_OP_ERASE, kBluePixel},
		{B_OP_INVERT, 0xff000000u},
		// Half-covering red over white, rounded to the nearest level.
		{B_OP_ALPHA, 0xffff7f7fu},
	};
	// Only B_OP_ALPHA is expected to use the alpha of 128: green and blue become 255 * (255 - 128)
	// / 255 = 127, or 0x7f. Copy and over still give full red.
	fView->SetHighColor(make_color(255, 0, 0, 128));
	fView->SetLowColor(kBlue);
	for (const Case& c : cases) {
		// Invert and alpha depend on the pixels below, so each mode has to start from white again.
		Clear();
		fView->SetDrawingMode(c.mode);
		fView->FillRect(BRect(1, 1, 3, 2));
		EXPECT_EQ(c.expected, Pixel(1, 1)) << "mode " << c.mode;
		EXPECT_EQ(c.expected, Pixel(3, 2)) << "mode " << c.mode;
		EXPECT_EQ(6u, Changed().size()) << "mode " << c.mode;
	}
}


TEST_F(PixelTest, LineArraysDrawEachLineInItsOwnColour)
{
	fView->BeginLineArray(4);
	fView->AddLine(BPoint(3, 4), BPoint(3, 4), kRed);
	fView->AddLine(BPoint(10, 2), BPoint(10, 2), kBlue);
	fView->AddLine(BPoint(0, 20), BPoint(4, 20), kRed);
	EXPECT_TRUE(Changed().empty()) << "nothing is drawn before EndLineArray";
	fView->EndLineArray();
	// Changed scans row by row from the top, so the list follows position and not the order of the
	// AddLine calls.
	std::vector<std::string> expected = {"10,2", "3,4", "0,20", "1,20", "2,20",
		"3,20", "4,20"};
	EXPECT_EQ(expected, Changed());
	EXPECT_EQ(kRedPixel, Pixel(3, 4));
	EXPECT_EQ(kBluePixel, Pixel(10, 2));

	// An empty batch of capacity 1 draws nothing and leaves no lines behind.
	Clear();
	fView->BeginLineArray(1);
	fView->EndLineArray();
	// This second call has no BeginLineArray of its own and must draw nothing either.
	fView->EndLineArray();
	EXPECT_TRUE(Changed().empty());
}


TEST_F(PixelTest, LineArraysCoverTheSamePixelsAsSteppedLines)
{
	// Rows, columns and single pixels take a short way into the buffer;
	// they must round and clip exactly as a line stepped pixel by pixel.
	struct Case {
		// The values sit on both sides of a rounding or clipping edge. With halves rounding up,
		// 49.49 is column 49, the last one, and 49.5 is column 50, outside the view. 1e12 does not
		// fit an int32, so it has to be clipped before it is converted.
		BPoint start;
		BPoint end;
	} cases[] = {
		{BPoint(2.49f, 3), BPoint(2.49f, 3)},
		{BPoint(2.5f, 3.5f), BPoint(2.5f, 3.5f)},
		{BPoint(-0.5f, 0), BPoint(-0.5f, 0)},
		{BPoint(-0.51f, 0), BPoint(-0.51f, 0)},
		{BPoint(49.49f, 29.49f), BPoint(49.49f, 29.49f)},
		{BPoint(49.5f, 29), BPoint(49.5f, 29)},
		{BPoint(30, 7), BPoint(-12, 7)},
		{BPoint(4, 40), BPoint(4, 20.5f)},
		{BPoint(7.6f, -3), BPoint(7.6f, 2)},
		{BPoint(0, 0), BPoint(6, 3)},
		{BPoint(1e12f, 5), BPoint(1e12f, 5)},
	};
	for (const Case& c : cases) {
		Clear();
		fView->SetHighColor(kRed);
		// StrokeLine gives the reference; only the positions of the pixels are compared, not their
		// colours.
		fView->StrokeLine(c.start, c.end);
		std::vector<std::string> stepped = Changed();
		Clear();
		fView->BeginLineArray(1);
		fView->AddLine(c.start, c.end, kRed);
		fView->EndLineArray();
		EXPECT_EQ(stepped, Changed())
			<< "from " << c.start.x << "," << c.start.y << " to " << c.end.x
			<< "," << c.end.y;
	}

	// More lines than asked for still all draw.
	Clear();
	fView->BeginLineArray(1);
	for (int32 i = 0; i < 40; i++)
		fView->AddLine(BPoint(i, 1), BPoint(i, 1), kBlue);
	fView->EndLineArray();
	EXPECT_EQ(BRect(0, 1, 39, 1), ChangedBox());
}


TEST_F(PixelTest, LineArraysFollowAViewThatMovedOrHid)
{
	BView* parent = new BView(BRect(10, 10, 29, 19), "parent", B_FOLLOW_NONE,
		0);
	BView* child = new BView(BRect(0, 0, 9, 9), "child", B_FOLLOW_NONE, 0);
	fView->AddChild(parent);
	parent->AddChild(child);
	// Each call draws the same point of the same child, so a position or clip kept from an earlier
	// call would show up as a wrong pixel.
	auto dot = [&] {
		Clear();
		child->BeginLineArray(1);
		child->AddLine(BPoint(1, 1), BPoint(1, 1), kRed);
		child->EndLineArray();
		return Changed();
	};
	// Parent at 10,10 plus child at 0,0 plus point 1,1 gives 11,11.
	EXPECT_EQ(std::vector<std::string>{"11,11"}, dot());
	parent->MoveTo(20, 5);
	EXPECT_EQ(std::vector<std::string>{"21,6"}, dot());
	// Edges are inclusive, so a size of 0 by 0 still leaves one pixel. The child's point 1,1 lies
	// just outside it.
	parent->ResizeTo(0, 0);
	EXPECT_TRUE(dot().empty()) << "outside its shrunken parent";
	parent->ResizeTo(19, 9);
	// Only the parent is hidden; the child must stop drawing because of it.
	parent->Hide();
	EXPECT_TRUE(dot().empty());
	parent->Show();
	EXPECT_EQ(std::vector<std::string>{"21,6"}, dot());
}


// Line arrays are painted together later; each must still land where and in
// the order it was drawn, whatever happens to its view in between.
TEST_F(PixelTest, EndedLineArraysKeepTheirPlaceAndOrder)
{
	// Two siblings cover the same area, so the order of drawing decides which colour a shared
	// pixel keeps.
	BView* under = new BView(BRect(0, 0, 9, 9), "under", B_FOLLOW_NONE, 0);
	BView* over = new BView(BRect(0, 0, 9, 9), "over", B_FOLLOW_NONE, 0);
	fView->AddChild(under);
	fView->AddChild(over);
	auto dot = [](BView* view, BPoint where, rgb_color color) {
		view->BeginLineArray(1);
		view->AddLine(where, where, color);
		view->EndLineArray();
	};

	dot(under, BPoint(2, 2), kRed);
	over->SetHighColor(kBlue);
	over->FillRect(BRect(2, 2, 2, 2));
	EXPECT_EQ(kBluePixel, Pixel(2, 2)) << "a later fill covers the dot";

	// Clear writes straight into the buffer, so a line array still waiting must not be painted
	// over the white afterwards.
	Clear();
	dot(under, BPoint(3, 3), kRed);
	dot(over, BPoint(3, 3), kBlue);
	dot(under, BPoint(4, 4), kRed);
	EXPECT_EQ(kBluePixel, Pixel(3, 3)) << "views' arrays in drawing order";
	EXPECT_EQ(kRedPixel, Pixel(4, 4));

	Clear();
	dot(under, BPoint(1, 1), kRed);
	// The second dot uses the same view coordinates but lands at 20 + 1, 10 + 1. The first must
	// keep the position the view had when it was drawn.
	under->MoveTo(20, 10);
	dot(under, BPoint(1, 1), kBlue);
	EXPECT_EQ(kRedPixel, Pixel(1, 1)) << "drawn before the move";
	EXPECT_EQ(kBluePixel, Pixel(21, 11));

	Clear();
	// The view is still at 20,10, so this dot belongs at 25,15. The pixel is read only after the
	// view is deleted, so painting must not need the view any more.
	dot(under, BPoint(5, 5), kRed);
	fView->RemoveChild(under);
	// A removed child no longer belongs to the window, so the test has to delete it.
	delete under;
	EXPECT_EQ(kRedPixel, Pixel(25, 15)) << "what a removed view drew stays";
}


TEST_F(PixelTest, StrokeLineIncludesBothEnds)
{
	fView->SetHighColor(kRed);
	fView->StrokeLine(BPoint(5, 5), BPoint(5, 5));
	EXPECT_EQ(std::vector<std::string>{"5,5"}, Changed());
	Clear();
	fView->StrokeLine(BPoint(2, 1), BPoint(2, 4));
	EXPECT_EQ(BRect(2, 1, 2, 4), ChangedBox());
	EXPECT_EQ(4u, Changed().size());
	// Stroking a line leaves the pen at its end point.
	EXPECT_EQ(BPoint(2, 4), fView->PenLocation());
	Clear();
	fView->StrokeLine(BPoint(0, 0), BPoint(9, 9));
	EXPECT_EQ(10u, Changed().size());
	EXPECT_EQ(kRedPixel, Pixel(9, 9));
}


TEST_F(PixelTest, DrawingIsClippedToViewParentsAndWindow)
{
	BView* parent = new BView(BRect(10, 10, 29, 19), "parent", B_FOLLOW_NONE,
		0);
	// In window coordinates the child starts at 10 + 5 = 15 both ways and reaches past its parent,
	// which ends at 29,19.
	BView* child = new BView(BRect(5, 5, 40, 40), "child", B_FOLLOW_NONE, 0);
	fView->AddChild(parent);
	parent->AddChild(child);

	parent->SetHighColor(kRed);
	parent->FillRect(BRect(-100, -100, 100, 100));
	EXPECT_EQ(BRect(10, 10, 29, 19), ChangedBox()) << "clipped to the view";

	Clear();
	child->SetHighColor(kBlue);
	child->FillRect(BRect(0, 0, 100, 100));
	EXPECT_EQ(BRect(15, 15, 29, 19), ChangedBox()) << "clipped to the parent";

	Clear();
	child->BeginLineArray(2);
	child->AddLine(BPoint(-30, 2), BPoint(200, 2), kRed);
	// This line would be on row 18. The expected box ends at row 17, which shows that it was
	// clipped away whole.
	child->AddLine(BPoint(100000, 3), BPoint(100000, 3), kRed);
	child->EndLineArray();
	EXPECT_EQ(BRect(15, 17, 29, 17), ChangedBox());

	// A view hanging out of the window is cut at the window's edge.
	BView* wide = new BView(BRect(40, 25, 90, 60), "wide", B_FOLLOW_NONE, 0);
	// Added to the window and not to fView, so that the window's own edge at 49,29 does the
	// cutting.
	fWindow->AddChild(wide);
	Clear();
	wide->SetHighColor(kRed);
	wide->FillRect(wide->Bounds());
	EXPECT_EQ(BRect(40, 25, 49, 29), ChangedBox());

	// Hidden views draw nothing.
	Clear();
	wide->Hide();
	wide->FillRect(wide->Bounds());
	EXPECT_TRUE(Changed().empty());
}


TEST(ViewTest, ViewWithoutWindowDrawsNothing)
{
	// No fixture here: the view has no buffer to draw into, and each call must simply return.
	BView view(BRect(0, 0, 20, 20), "alone", B_FOLLOW_NONE, B_WILL_DRAW);
	view.FillRect(BRect(0, 0, 5, 5));
	view.StrokeRect(BRect(0, 0, 5, 5));
	view.BeginLineArray(1);
	view.AddLine(BPoint(1, 1), BPoint(1, 1), make_color(1, 2, 3));
	view.EndLineArray();
	view.DrawString("text", BPoint(1, 10));
	view.Invalidate();
	view.Flush();
	EXPECT_EQ(NULL, view.Window());
	// Measuring text needs the font only, not a window.
	EXPECT_GT(view.StringWidth("text"), 0);
}


TEST_F(PixelTest, CoordinatesFollowTheWindowAndParents)
{
	BView* child = new BView(BRect(10, 5, 20, 15), "child", B_FOLLOW_NONE, 0);
	fView->AddChild(child);
	// Window at 100,50 plus child at 10,5 plus point 1,2 gives 111,57.
	EXPECT_EQ(BPoint(111, 57), child->ConvertToScreen(BPoint(1, 2)));
	EXPECT_EQ(BPoint(1, 2), child->ConvertFromScreen(BPoint(111, 57)));
	EXPECT_EQ(BPoint(11, 7), child->ConvertToParent(BPoint(1, 2)));
	EXPECT_EQ(BRect(110, 55, 120, 65), child->ConvertToScreen(child->Bounds()));
	EXPECT_EQ(fView, child->Parent());
	EXPECT_EQ(NULL, fView->Parent()) << "the top view is the window's own";
	EXPECT_EQ(child, fWindow->FindView("child"));
}


TEST_F(PixelTest, ResizingModesMoveChildEdges)
{
	BView* follower = new BView(BRect(10, 10, 19, 19), "all", B_FOLLOW_ALL, 0);
	BView* right = new BView(BRect(30, 0, 39, 9), "right",
		B_FOLLOW_RIGHT | B_FOLLOW_TOP, 0);
	BView* fixed = new BView(BRect(0, 20, 9, 29), "fixed", B_FOLLOW_NONE, 0);
	// The views go straight into the window because fView follows nothing and would not pass the
	// new size on to its children.
	fWindow->AddChild(follower);
	fWindow->AddChild(right);
	fWindow->AddChild(fixed);
	// The window was 49 by 29, so it grows by 20 and 10. The follower's right and bottom edges
	// move by that much, the right-hand view shifts from 30 to 50, and the fixed one stays.
	fWindow->ResizeTo(69, 39);
	EXPECT_EQ(BRect(0, 0, 69, 39), fWindow->Bounds());
	EXPECT_EQ(BRect(100, 50, 169, 89), fWindow->Frame());
	// Sizes are distances between inclusive edges, so a width of 69 needs 70 pixels in a row.
	EXPECT_EQ(70, fWindow->_BitsWidth());
	EXPECT_EQ(40, fWindow->_BitsHeight());
	EXPECT_EQ(BRect(10, 10, 39, 29), follower->Frame());
	EXPECT_EQ(BRect(50, 0, 59, 9), right->Frame());
	EXPECT_EQ(BRect(0, 20, 9, 29), fixed->Frame());
}
