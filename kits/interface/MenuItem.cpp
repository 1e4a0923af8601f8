/*
 * One entry of a menu: its label, mark, shortcut and enabled state, how it is drawn and the
 * message it sends. Measuring and drawing go through the menu that holds it, fSuper, so they have
 * no effect or give zero sizes while the item is in none. Its place comes in through _SetFrame(),
 * and Frame() and ContentLocation() let a pending layout run before they answer. A new label asks
 * the menu for a new layout, while changes of state merely repaint the item. The item owns its
 * label copy and its submenu.
 */
#include <MenuItem.h>

#include <Menu.h>
#include <Message.h>

#include "MenuPrivate.h"

#include <stdlib.h>
#include <string.h>
#include <ctype.h>


static char*
copy_label(const char* label)
{
	return label != NULL ? strdup(label) : NULL;
}


// Averages each channel, so 0 and 216 give 108. Draw() uses it to fade the text of a disabled item
// towards its background.
static rgb_color
mix_color(rgb_color a, rgb_color b)
{
	return make_color((a.red + b.red) / 2, (a.green + b.green) / 2,
		(a.blue + b.blue) / 2, 255);
}


BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut,
	uint32 modifiers)
	:
	BInvoker(message, NULL, NULL),
	fLabel(copy_label(label)),
	fSubmenu(NULL),
	fSuper(NULL),
	fBounds(),
	fContentLocation(),
	// As on the platform, a shortcut is always typed with the command key.
	fModifiers(shortcut != 0 ? modifiers | B_COMMAND_KEY : 0),
	fShortcutChar(shortcut),
	fTrigger(0),
	fMark(false),
	fEnabled(true),
	fSelected(false)
{
}


BMenuItem::BMenuItem(BMenu* menu, BMessage* message)
	:
	BInvoker(message, NULL, NULL),
	fLabel(NULL),
	fSubmenu(menu),
	fSuper(NULL),
	fBounds(),
	fContentLocation(),
	fModifiers(0),
	fShortcutChar(0),
	fTrigger(0),
	fMark(false),
	fEnabled(true),
	fSelected(false)
{
	if (menu == NULL)
		return;
	// The menu and the item point at each other from here on. The item starts with the menu's name
	// and enabled state.
	menu->fSuperitem = this;
	fLabel = copy_label(menu->Name());
	fEnabled = menu->fEnabled;
	// Comes last so that the name set above does not replace a label taken from the marked item.
	if (menu->IsLabelFromMarked())
		menu->_UpdateLabelFromMarked();
}


BMenuItem::~BMenuItem()
{
	// An item deleted while still in a menu must not stay behind in it.
	if (fSuper != NULL)
		fSuper->RemoveItem(this);
	// The back pointer is cleared before the delete, so the submenu's destructor does not find an
	// item that is already being destroyed.
	if (fSubmenu != NULL) {
		fSubmenu->fSuperitem = NULL;
		delete fSubmenu;
	}
	free(fLabel);
}


void
BMenuItem::SetLabel(const char* name)
{
	// The item's own Label() pointer must not get past this test: it would be freed before it was
	// copied. Equal text is skipped below to spare a layout.
	if (name == fLabel)
		return;
	if (name != NULL && fLabel != NULL && strcmp(name, fLabel) == 0)
		return;
	free(fLabel);
	fLabel = copy_label(name);
	if (fSuper != NULL)
		fSuper->_ItemsChanged();
}


void
BMenuItem::SetEnabled(bool enable)
{
	if (fEnabled == enable)
		return;
	fEnabled = enable;
	// Keeps the submenu's flag equal to the item's, as it was when the item was made.
	if (fSubmenu != NULL)
		fSubmenu->fEnabled = enable;
	_Invalidate();
}


void
BMenuItem::SetMarked(bool mark)
{
	if (fMark == mark)
		return;
	// The new state is stored before the menu is told. Unmarking reports NULL, not the item.
	fMark = mark;
	_Invalidate();
	if (fSuper != NULL)
		fSuper->_ItemMarked(mark ? this : NULL);
}


void
BMenuItem::SetTrigger(char trigger)
{
	fTrigger = trigger;
}


void
BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	fShortcutChar = shortcut;
	fModifiers = shortcut != 0 ? modifiers | B_COMMAND_KEY : 0;
	_Invalidate();
}


// Builds the text shown at the right of a column item: 's' with the command and shift keys gives
// "Ctrl+Shift+S". Without a shortcut it is empty.
BString
BMenuItem::_ShortcutLabel() const
{
	BString label;
	if (fShortcutChar == 0)
		return label;
	// The command key is Ctrl on this desktop.
	if ((fModifiers & B_COMMAND_KEY) != 0)
		label += "Ctrl+";
	if ((fModifiers & B_OPTION_KEY) != 0)
		label += "Alt+";
	if ((fModifiers & B_SHIFT_KEY) != 0)
		label += "Shift+";
	switch (fShortcutChar) {
		case B_SPACE:
			label += "Space";
			break;
		case B_RETURN:
			label += "Enter";
			break;
		case B_LEFT_ARROW:
			label += "\xe2\x86\x90";
			break;
		case B_UP_ARROW:
			label += "\xe2\x86\x91";
			break;
		case B_RIGHT_ARROW:
			label += "\xe2\x86\x92";
			break;
		case B_DOWN_ARROW:
			label += "\xe2\x86\x93";
			break;
		default:
			// toupper() is undefined for negative values other than EOF, which a plain char may
			// hold; hence the cast.
			label += (char)toupper((unsigned char)fShortcutChar);
	}
	return label;
}


const char*
BMenuItem::Label() const
{
	return fLabel;
}


bool
BMenuItem::IsEnabled() const
{
	if (!fEnabled)
		return false;
	return fSuper == NULL || fSuper->IsEnabled();
}


bool
BMenuItem::IsMarked() const
{
	return fMark;
}


char
BMenuItem::Trigger() const
{
	return fTrigger;
}


char
BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != NULL)
		*modifiers = fModifiers;
	return fShortcutChar;
}


BMenu*
BMenuItem::Submenu() const
{
	return fSubmenu;
}


BMenu*
BMenuItem::Menu() const
{
	return fSuper;
}


BRect
BMenuItem::Frame() const
{
	if (fSuper != NULL)
		fSuper->_LayoutIfPending();
	return fBounds;
}


status_t
BMenuItem::Invoke(BMessage* message)
{
	// A disabled item, or one in a disabled menu, sends nothing and is not marked.
	if (!IsEnabled())
		return B_ERROR;
	// Outside a menu there is no position to report, so the index is -1 and the default target is
	// an empty messenger.
	if (fSuper == NULL)
		return _SendCopy(message, this, "index", -1, BMessenger());
	// Marked before sending, so the mark is already in place when the message goes out.
	if (fSuper->IsRadioMode())
		SetMarked(true);
	const BMessenger sender(fSuper);
	return _SendCopy(message, this, "index", fSuper->IndexOf(this),
		fSuper->_DefaultTarget(), &sender);
}


void
BMenuItem::GetContentSize(float* width, float* height)
{
	// The font belongs to the menu, so without one there is nothing to measure with. Either
	// pointer may be NULL.
	if (fSuper == NULL) {
		if (width != NULL)
			*width = 0;
		if (height != NULL)
			*height = 0;
		return;
	}
	font_height fontHeight;
	fSuper->GetFontHeight(&fontHeight);
	if (width != NULL)
		*width = fLabel != NULL ? fSuper->StringWidth(fLabel) : 0;
	if (height != NULL)
		*height = fontHeight.ascent + fontHeight.descent + fontHeight.leading;
}


// Writes the label, shortened with an ellipsis if it is too wide, into the caller's buffer, which
// needs room for the label's bytes plus four.
void
BMenuItem::TruncateLabel(float maxWidth, char* newLabel)
{
	newLabel[0] = '\0';
	if (fLabel == NULL || fSuper == NULL)
		return;
	size_t length = strlen(fLabel);
	if (fSuper->StringWidth(fLabel) <= maxWidth) {
		memcpy(newLabel, fLabel, length + 1);
		return;
	}
	// Cut at a character boundary so no broken UTF-8 sequence is left.
	const char* ellipsis = "\xe2\x80\xa6";
	float ellipsisWidth = fSuper->StringWidth(ellipsis);
	size_t keep = 0;
	// Finds the longest prefix that fits together with the ellipsis. With 6 for each character and
	// for the ellipsis and a limit of 24, three characters are kept (18 + 6). If not even one
	// fits, the ellipsis stands alone, even where it is wider than the limit.
	for (size_t i = 1; i <= length; i++) {
		// Bytes of the form 10xxxxxx continue a character, so a cut in front of one would split
		// it.
		if (i < length && (fLabel[i] & 0xc0) == 0x80)
			continue;
		if (fSuper->StringWidth(fLabel, i) + ellipsisWidth > maxWidth)
			break;
		keep = i;
	}
	memcpy(newLabel, fLabel, keep);
	strcpy(newLabel + keep, ellipsis);
}


void
BMenuItem::DrawContent()
{
	if (fSuper == NULL || fLabel == NULL)
		return;
	font_height fontHeight;
	fSuper->GetFontHeight(&fontHeight);
	// The content location is the top of the text, while DrawString() wants the baseline, so the
	// ascent is added. Colours are those already set on the menu, as Draw() does before calling
	// this.
	BPoint location = ContentLocation();
	fSuper->DrawString(fLabel,
		BPoint(location.x, location.y + fontHeight.ascent));
}


void
BMenuItem::Draw()
{
	if (fSuper == NULL)
		return;

	bool enabled = IsEnabled();
	// A disabled item is never drawn highlighted, even while selected.
	bool highlighted = fSelected && enabled;
	rgb_color background = ui_color(highlighted
			? B_MENU_SELECTED_BACKGROUND_COLOR
			: B_MENU_BACKGROUND_COLOR);
	rgb_color text = ui_color(
		highlighted ? B_MENU_SELECTED_ITEM_TEXT_COLOR : B_MENU_ITEM_TEXT_COLOR);
	if (!enabled)
		text = mix_color(text, background);

	// The background is filled first, covering any earlier highlight or mark; the low colour
	// matches it for the text drawn on top.
	fSuper->SetHighColor(background);
	fSuper->FillRect(fBounds);
	fSuper->SetLowColor(background);
	fSuper->SetHighColor(text);

	if (fMark && fSuper->Layout() == B_ITEMS_IN_COLUMN) {
		// A check mark centred in the left padding.
		float size = 6;
		// With a left padding of 18 the mark would start 6 from the item's edge.
		float x = fBounds.left + (BPrivate::kColumnPadding.left - size) / 2;
		float y = fBounds.top + (fBounds.Height() - size) / 2;
		fSuper->BeginLineArray(4);
		// Each of the two strokes is drawn twice, one pixel apart, to make it thicker. The four
		// lines match the count given to BeginLineArray().
		fSuper->AddLine(BPoint(x, y + 3), BPoint(x + 2, y + 5), text);
		fSuper->AddLine(BPoint(x, y + 4), BPoint(x + 2, y + 6), text);
		fSuper->AddLine(BPoint(x + 3, y + 4), BPoint(x + 6, y), text);
		fSuper->AddLine(BPoint(x + 3, y + 5), BPoint(x + 6, y + 1), text);
		fSuper->EndLineArray();
	}

	DrawContent();

	if (fShortcutChar != 0 && fSuper->Layout() == B_ITEMS_IN_COLUMN) {
		BString shortcut = _ShortcutLabel();
		font_height fontHeight;
		fSuper->GetFontHeight(&fontHeight);
		// Right-aligned against the column's padding, on the same baseline as the label.
		float x = fBounds.right - BPrivate::kColumnPadding.right
			- fSuper->StringWidth(shortcut.String());
		fSuper->DrawString(shortcut.String(),
			BPoint(x, fContentLocation.y + fontHeight.ascent));
	}
}


void
BMenuItem::Highlight(bool enabled)
{
	if (fSelected == enabled)
		return;
	fSelected = enabled;
	_Invalidate();
}


bool
BMenuItem::IsSelected() const
{
	return fSelected;
}


BPoint
BMenuItem::ContentLocation() const
{
	if (fSuper != NULL)
		fSuper->_LayoutIfPending();
	return fContentLocation;
}


// Sets the back link alone; putting the item in the menu's list is up to the caller.
void
BMenuItem::_SetMenu(BMenu* menu)
{
	fSuper = menu;
}


void
BMenuItem::_SetFrame(BRect frame, BPoint contentLocation)
{
	fBounds = frame;
	fContentLocation = contentLocation;
}


// Repaints the frame from the last layout. Without a window nothing is on screen to repaint.
void
BMenuItem::_Invalidate()
{
	if (fSuper != NULL && fSuper->Window() != NULL)
		fSuper->Invalidate(fBounds);
}
