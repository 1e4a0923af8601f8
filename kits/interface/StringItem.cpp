/*
 * Draws a list row's one line of text from a copy of the text that the row owns. Update() measures
 * the font and leaves the baseline offset and width, so it has to run before DrawItem() for the
 * text to sit at the right height. SetText() only swaps the copy: the width stays as last measured
 * until Update() runs again.
 */
#include <StringItem.h>

#include <Font.h>
#include <InterfaceDefs.h>
#include <String.h>
#include <View.h>

#include <math.h>
#include <new>
#include <stdlib.h>
#include <string.h>

// Text starts this far in from the row's left edge, per outline level too.
static const float kTextInset = 4;


// Out of memory is told as new tells it, not as a row without its text.
static char*
copy_text(const char* text)
{
	if (text == NULL)
		return NULL;
	char* copy = strdup(text);
	if (copy == NULL)
		throw std::bad_alloc();
	return copy;
}


BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
	:
	BListItem(outlineLevel, expanded),
	fText(copy_text(text)),
	fBaselineOffset(0)
{
}


BStringItem::~BStringItem()
{
	free(fText);
}


void
BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	rgb_color low = owner->LowColor();
	rgb_color background = IsSelected()
		? ui_color(B_LIST_SELECTED_BACKGROUND_COLOR)
		: low;
	// An unselected row that is not drawn complete leaves its background as it is and only puts
	// the text on top.
	if (IsSelected() || complete) {
		owner->SetHighColor(background);
		owner->FillRect(frame);
	}
	if (fText != NULL) {
		rgb_color text = IsSelected()
			? ui_color(B_LIST_SELECTED_ITEM_TEXT_COLOR)
			: ui_color(B_LIST_ITEM_TEXT_COLOR);
		if (!IsEnabled())
			text = make_color((text.red + background.red) / 2,
				(text.green + background.green) / 2,
				(text.blue + background.blue) / 2);
		// At outline level 2 the text starts 4 * 3 = 12 in from the row's edge.
		float left = frame.left + kTextInset * (OutlineLevel() + 1);
		BString shown(fText);
		owner->TruncateString(&shown, B_TRUNCATE_END, frame.right - left);
		owner->SetHighColor(text);
		owner->SetLowColor(background);
		owner->DrawString(shown.String(),
			BPoint(left, frame.top + fBaselineOffset));
		// The next row takes its background from the owner's low colour, so it is put back.
		owner->SetLowColor(low);
	}
}


void
BStringItem::SetText(const char* text)
{
	if (text == fText)
		return;
	// Copied before the old text is freed: if this throws, the row keeps its text.
	char* copy = copy_text(text);
	free(fText);
	fText = copy;
}


const char*
BStringItem::Text() const
{
	return fText;
}


void
BStringItem::Update(BView* owner, const BFont* font)
{
	BListItem::Update(owner, font);
	font_height height;
	font->GetHeight(&height);
	fBaselineOffset = floorf(1 + height.ascent + height.leading / 2);
	// The extra inset is room at the right end.
	if (fText != NULL)
		SetWidth(font->StringWidth(fText) + kTextInset * (OutlineLevel() + 2));
}


float
BStringItem::BaselineOffset() const
{
	return fBaselineOffset;
}
