#include <SeparatorItem.h>

#include <Menu.h>

#include "MenuPrivate.h"

#include <math.h>


BSeparatorItem::BSeparatorItem()
	:
	// As on the platform the label is empty, not missing, so a search by the
	// empty name finds the separator.
	BMenuItem("", NULL)
{
	BMenuItem::SetEnabled(false);
}


BSeparatorItem::~BSeparatorItem()
{
}


void
BSeparatorItem::SetEnabled(bool enable)
{
	// A separator is never chosen.
}


void
BSeparatorItem::GetContentSize(float* width, float* height)
{
	if (width != NULL)
		*width = 0;
	if (height != NULL)
		*height = 4;
}


void
BSeparatorItem::Draw()
{
	BMenu* menu = Menu();
	if (menu == NULL)
		return;
	BRect frame = Frame();
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	menu->SetHighColor(background);
	menu->FillRect(frame);

	float y = floorf((frame.top + frame.bottom) / 2);
	menu->BeginLineArray(2);
	menu->AddLine(BPoint(frame.left + 4, y), BPoint(frame.right - 4, y),
		BPrivate::MenuShadowColor());
	menu->AddLine(BPoint(frame.left + 4, y + 1), BPoint(frame.right - 4, y + 1),
		make_color(255, 255, 255));
	menu->EndLineArray();
}
