#include "windows/SongView.h"

#include "shared/TimeText.h"
#include "windows/MainWindow.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

#include <cmath>
#include <cstdio>

static const float kMargin = 10;


SongView::SongView(BRect frame)
	:
	// Drawn whole when the window widens: a cut title ends elsewhere.
	BView(frame, "song", B_FOLLOW_ALL, B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE),
	fElapsed(0),
	fTotal(-1),
	fListening(false),
	fSong(-1),
	fSongs(0),
	fVolume(1.0)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}


static BString
FormatTime(bigtime_t time)
{
	return BString(TimeText(time < 0 ? 0 : (double)(time / 1000000)).c_str());
}


void
SongView::Draw(BRect updateRect)
{
	SetHighColor(0, 0, 0);
	BString title;
	if (fSong >= 0 && fSongs > 0) {
		char place[32];
		snprintf(place, sizeof(place), "%d/%d  ", (int)fSong + 1, (int)fSongs);
		title = place;
	}
	title += fName.Length() > 0 ? fName.String() : "No song";
	// What does not fit ends in "…", a margin short of the edge.
	const float textWidth = Bounds().Width() - 2 * kMargin;
	TruncateString(&title, B_TRUNCATE_END, textWidth);
	DrawString(title.String(), BPoint(kMargin, 20));

	BString line = FormatTime(fElapsed);
	if (fListening)
		line.Prepend("Listening ");
	else if (fTotal >= 0) {
		line += " / ";
		line += FormatTime(fTotal);
	}
	if (fStatus.Length() > 0 && fStatus != "Playing") {
		line += "   ";
		line += fStatus;
	}
	// What is listened to plays at the desktop's own volume.
	if (!fListening) {
		char volume[32];
		snprintf(volume, sizeof(volume), "   Volume %d %%",
			(int)std::lround(fVolume * 100));
		line += volume;
	}
	SetHighColor(64, 64, 64);
	TruncateString(&line, B_TRUNCATE_END, textWidth);
	DrawString(line.String(), BPoint(kMargin, 40));
}


void
SongView::MessageReceived(BMessage* message)
{
	if (message->what != kMsgSongInfo) {
		BView::MessageReceived(message);
		return;
	}
	const char* text;
	if (message->FindString("name", &text) == B_OK)
		fName = text;
	if (message->FindString("status", &text) == B_OK)
		fStatus = text;
	bool listening;
	if (message->FindBool("listening", &listening) == B_OK)
		fListening = listening;
	int64 value;
	if (message->FindInt64("elapsed", &value) == B_OK)
		fElapsed = value;
	if (message->FindInt64("total", &value) == B_OK)
		fTotal = value;
	int32 count;
	if (message->FindInt32("song", &count) == B_OK)
		fSong = count;
	if (message->FindInt32("songs", &count) == B_OK)
		fSongs = count;
	double volume;
	if (message->FindDouble("volume", &volume) == B_OK)
		fVolume = volume;
	Invalidate();
}


void
SongView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1 || Window() == NULL)
		return;
	uint32 what = 0;
	switch (bytes[0]) {
		case B_SPACE:
			what = kMsgPlayPause;
			break;
		case 'n':
		case 'N':
			what = kMsgNext;
			break;
		case 'p':
		case 'P':
			what = kMsgPrevious;
			break;
		case B_RIGHT_ARROW:
			what = kMsgSeekForward;
			break;
		case B_LEFT_ARROW:
			what = kMsgSeekBack;
			break;
		// '=' is + without Shift on most keyboards.
		case '+':
		case '=':
			what = kMsgVolumeUp;
			break;
		case '-':
		case '_':
			what = kMsgVolumeDown;
			break;
	}
	if (what != 0)
		Window()->PostMessage(what);
}
