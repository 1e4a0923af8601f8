#include "SongView.h"

#include "MainWindow.h"

#include <Message.h>

#include <cstdio>


SongView::SongView(BRect frame)
	:
	BView(frame, "song", B_FOLLOW_ALL, B_WILL_DRAW),
	fElapsed(0),
	fTotal(-1),
	fListening(false)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}


BString
SongView::FormatTime(bigtime_t time)
{
	int64 seconds = time < 0 ? 0 : time / 1000000;
	char text[32];
	snprintf(text, sizeof(text), "%lld:%02lld", (long long)(seconds / 60),
		(long long)(seconds % 60));
	return BString(text);
}


void
SongView::Draw(BRect updateRect)
{
	SetHighColor(0, 0, 0);
	DrawString(fName.Length() > 0 ? fName.String() : "No song",
		BPoint(10, 20));
	BString time = FormatTime(fElapsed);
	if (fListening)
		time.Prepend("Listening ");
	else if (fTotal >= 0) {
		time += " / ";
		time += FormatTime(fTotal);
	}
	SetHighColor(64, 64, 64);
	DrawString(time.String(), BPoint(10, 40));
}


void
SongView::MessageReceived(BMessage* message)
{
	if (message->what != kMsgSongInfo) {
		BView::MessageReceived(message);
		return;
	}
	const char* name;
	if (message->FindString("name", &name) == B_OK)
		fName = name;
	bool listening;
	if (message->FindBool("listening", &listening) == B_OK)
		fListening = listening;
	int64 value;
	if (message->FindInt64("elapsed", &value) == B_OK)
		fElapsed = value;
	if (message->FindInt64("total", &value) == B_OK)
		fTotal = value;
	Invalidate();
}
