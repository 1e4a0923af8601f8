/*
 * Pairs a text label with a one-item menu bar that behaves as a pop-up button. The constructor
 * places the divider from the label's width and hands the menu to the bar, which then does the
 * tracking and opening. The view itself draws just the label; the bar, as its child, draws the
 * rest and is deleted with it.
 */
#include <MenuField.h>

#include <MenuBar.h>
#include <MenuItem.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>


// Room between the label and the menu.
static const float kLabelSpacing = 5;


BMenuField::BMenuField(BRect frame, const char* name, const char* label,
	BMenu* menu, uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	fLabel(label != NULL ? strdup(label) : NULL),
	fMenu(menu),
	fMenuBar(NULL),
	fDivider(0)
{
	// A label 41.3 wide gives 42 + 5, so the bar starts at x = 47; without a label it starts at 0.
	if (fLabel != NULL && fLabel[0] != '\0')
		fDivider = ceilf(StringWidth(fLabel)) + kLabelSpacing;

	BRect bounds = Bounds();
	fMenuBar = new BMenuBar(BRect(fDivider, 0, bounds.right, bounds.bottom),
		"_mf_menubar_", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW,
		false);
	// Must be set before the bar reaches a window, or its AttachedToWindow() would make it the key
	// menu bar.
	fMenuBar->fFieldBar = true;
	if (fMenu != NULL)
		fMenuBar->AddItem(fMenu);
	AddChild(fMenuBar);
}


BMenuField::~BMenuField()
{
	// The bar is a child view: it goes with the view and takes the item,
	// which takes the menu.
	free(fLabel);
}


void
BMenuField::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (Parent() != NULL)
		SetViewColor(Parent()->ViewColor());
	else
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}


void
BMenuField::Draw(BRect updateRect)
{
	if (fLabel == NULL)
		return;
	font_height fontHeight;
	GetFontHeight(&fontHeight);
	BRect bounds = Bounds();
	float textHeight = fontHeight.ascent + fontHeight.descent;
	// Height() is one less than the number of pixel rows, hence the + 1.
	float baseline = floorf(bounds.top + (bounds.Height() + 1 - textHeight) / 2
		+ fontHeight.ascent);
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
	SetLowColor(ViewColor());
	DrawString(fLabel, BPoint(bounds.left, baseline));
}


BMenu*
BMenuField::Menu() const
{
	return fMenu;
}


BMenuBar*
BMenuField::MenuBar() const
{
	return fMenuBar;
}


BMenuItem*
BMenuField::MenuItem() const
{
	return fMenuBar != NULL ? fMenuBar->ItemAt(0) : NULL;
}


void
BMenuField::SetLabel(const char* label)
{
	// Passing back the pointer from Label() must stop here, before the string is freed. The
	// divider keeps its place whatever the new label's width.
	if (label == fLabel)
		return;
	free(fLabel);
	fLabel = label != NULL ? strdup(label) : NULL;
	if (Window() != NULL)
		Invalidate();
}


const char*
BMenuField::Label() const
{
	return fLabel;
}


void
BMenuField::SetDivider(float position)
{
	// Rounded before the comparison, so 47.3 changes nothing when the divider is at 47.
	position = roundf(position);
	if (position == fDivider)
		return;
	fDivider = position;
	if (fMenuBar != NULL) {
		BRect bounds = Bounds();
		fMenuBar->MoveTo(fDivider, 0);
		fMenuBar->ResizeTo(bounds.Width() - fDivider, bounds.Height());
	}
	if (Window() != NULL)
		Invalidate();
}


float
BMenuField::Divider() const
{
	return fDivider;
}
