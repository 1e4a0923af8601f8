/*
 * A playlist row that keeps its song's path, length and playing mark and draws them itself.
 * DrawItem sets the length against the right edge first, then cuts the name to the width that is
 * left. The setters don't redraw, so whoever calls them must invalidate the row.
 */
#include "windows/PlaylistItem.h"

#include "shared/SongName.h"
#include "shared/TimeText.h"

#include <InterfaceDefs.h>
#include <View.h>

#include <cmath>

// Room on the left for the mark of the song playing.
static const float kMarkWidth = 14;
static const float kLengthGap = 8;
static const float kRightInset = 4;


PlaylistItem::PlaylistItem(const std::string& path, const std::string& name,
	bigtime_t length)
	:
	BStringItem((name.empty() ? NameForPath(path) : name).c_str()),
	fPath(path),
	fLength(length),
	fPlaying(false)
{
}


void
PlaylistItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	rgb_color low = owner->LowColor();
	rgb_color background = IsSelected()
		? ui_color(B_LIST_SELECTED_BACKGROUND_COLOR)
		: low;
	rgb_color text = IsSelected() ? ui_color(B_LIST_SELECTED_ITEM_TEXT_COLOR)
								  : ui_color(B_LIST_ITEM_TEXT_COLOR);
	if (IsSelected() || complete) {
		owner->SetHighColor(background);
		owner->FillRect(frame);
	}
	owner->SetLowColor(background);

	font_height height;
	owner->GetFontHeight(&height);
	// Centres the text in the row: with top 0, 18 pixels of height, ascent 10 and descent 3, this
	// is 2.5 + 10, floored to 12.
	float baseline = floorf(frame.top
		+ (frame.Height() + 1 - height.ascent - height.descent) / 2
		+ height.ascent);

	if (fPlaying) {
		// A small triangle pointing right, as on a play button.
		float middle = floorf((frame.top + frame.bottom) / 2);
		float left = frame.left + 4;
		owner->BeginLineArray(5);
		for (int32 column = 0; column < 5; column++) {
			float reach = 4 - column;
			owner->AddLine(BPoint(left + column, middle - reach),
				BPoint(left + column, middle + reach), text);
		}
		owner->EndLineArray();
	}

	float right = frame.right - kRightInset;
	// A negative length is not known yet; nothing is drawn for it and the name gets the room.
	if (fLength >= 0) {
		std::string length = TimeText((double)(fLength / 1000000));
		float width = owner->StringWidth(length.c_str());
		owner->SetHighColor(text);
		owner->DrawString(length.c_str(), BPoint(right - width, baseline));
		right -= width + kLengthGap;
	}
	if (Text() != NULL) {
		// A copy, because TruncateString changes its argument and the item must keep the full
		// name.
		BString name(Text());
		float left = frame.left + kMarkWidth;
		owner->TruncateString(&name, B_TRUNCATE_END, right - left);
		owner->SetHighColor(text);
		owner->DrawString(name.String(), BPoint(left, baseline));
	}
	// The next row takes the owner's low colour as its background, so a selected row must not
	// leave its own behind.
	owner->SetLowColor(low);
}


std::string
PlaylistItem::NameForPath(const std::string& path)
{
	std::string name = SongName(path.c_str(), NULL, NULL);
	return name.empty() ? path : name;
}
