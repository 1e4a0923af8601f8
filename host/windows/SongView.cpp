/*
 * Shows the song, its time, status and volume as text, and holds the seek bar and the volume
 * slider. A kMsgSongInfo changes only the fields it carries; MessageReceived then brings the
 * sliders and the window title into line and redraws the view. Slider moves and plain keys go the
 * other way, as messages to the window. While the seek bar is dragged, fSeeking can hold a time to
 * show in place of the elapsed one; an update after the drag sets it back to -1.
 */
#include "windows/SongView.h"

#include "shared/TimeText.h"
#include "windows/MainWindow.h"
#include "windows/PlayerSlider.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <climits>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

static const float kMargin = 10;
// The bars reach half a thumb past the text's margins.
static const float kSliderInset = 5;
static const float kVolumeWidth = 110;
static const float kStatusBaseline = 88;


SongView::SongView(BRect frame)
	:
	// Drawn whole when the window widens: a cut title ends elsewhere.
	BView(frame, "song", B_FOLLOW_ALL, B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE),
	fElapsed(0),
	fTotal(-1),
	fListening(false),
	fSong(-1),
	fSongs(0),
	fVolume(1.0),
	fSeeking(-1)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));

	BRect bounds = Bounds();
	// Milliseconds: an int32 holds 596 hours of song.
	fSeekBar = new PlayerSlider(BRect(kMargin - kSliderInset, 46,
									bounds.right - kMargin + kSliderInset, 65),
		"seek", new BMessage(kMsgSeekTo), 0, 1000, B_FOLLOW_LEFT_RIGHT);
	fSeekBar->SetModificationMessage(new BMessage(kMsgSeeking));
	// The bar counts milliseconds, so an arrow key moves it by five seconds.
	fSeekBar->SetKeyIncrementValue(5000);
	// Stays disabled until _UpdateControls sees a song with a known length.
	fSeekBar->SetEnabled(false);
	AddChild(fSeekBar);

	fVolumeSlider = new PlayerSlider(BRect(bounds.right - kMargin + kSliderInset
											 - kVolumeWidth,
										 72,
										 bounds.right - kMargin + kSliderInset,
										 91),
		"volume", new BMessage(kMsgSetVolume), 0, 100, B_FOLLOW_RIGHT);
	// The same message for moving and letting go, so the volume is asked for during the drag. The
	// seek bar sends kMsgSeeking while it moves and kMsgSeekTo only at the end.
	fVolumeSlider->SetModificationMessage(new BMessage(kMsgSetVolume));
	fVolumeSlider->SetKeyIncrementValue(5);
	fVolumeSlider->UseFillColor(true);
	fVolumeSlider->SetValue(100);
	AddChild(fVolumeSlider);
}


static BString
FormatTime(bigtime_t time)
{
	// Cut to whole seconds: 61,999,999 microseconds count as 61. A negative time is shown as zero.
	return BString(TimeText(time < 0 ? 0 : (double)(time / 1000000)).c_str());
}


void
SongView::Draw(BRect updateRect)
{
	SetHighColor(0, 0, 0);
	BString title;
	// fSong counts from zero, so song 2 of 12 is shown as "3/12". Without a song there is no place
	// to show.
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

	BString line = FormatTime(fSeeking >= 0 ? fSeeking : fElapsed);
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
		// Rounded, not cut: 0.29 * 100 comes out just under 29 in a double, and a plain cast would
		// show 28.
		snprintf(volume, sizeof(volume), "   Volume %d %%",
			(int)std::lround(fVolume * 100));
		line += volume;
	}
	SetHighColor(64, 64, 64);
	TruncateString(&line, B_TRUNCATE_END, textWidth);
	DrawString(line.String(), BPoint(kMargin, 40));

	if (fNotice.Length() > 0) {
		// Told as the warning on standard error is, begun as a sentence.
		std::string text(fNotice.String());
		// The cast matters because toupper is undefined for a negative char, which a byte of UTF-8
		// text can be. The check above ensures there is a first character.
		text[0] = (char)toupper((unsigned char)text[0]);
		BString notice(text.c_str());
		// The notice shares its line with the volume slider. With the slider's left edge at 200 it
		// gets 180 pixels, starts at 10 and so ends by 190, a margin short of it.
		TruncateString(&notice, B_TRUNCATE_END,
			fVolumeSlider->Frame().left - 2 * kMargin);
		SetHighColor(160, 0, 0);
		DrawString(notice.String(), BPoint(kMargin, kStatusBaseline));
	}
}


void
SongView::ShowSeeking(bigtime_t time)
{
	// In microseconds, like fElapsed. Draw shows it until _UpdateControls finds the bar let go.
	fSeeking = time;
	Invalidate();
}


void
SongView::_UpdateControls()
{
	// Listening seeks nothing and plays at the desktop's own volume.
	bool seekable = !fListening && fSong >= 0 && fTotal > 0;
	// From microseconds to milliseconds: a total of 215,000,000 gives 215000. Anything beyond an
	// int32 is capped, and 1000 keeps a usable range while there is nothing to seek in.
	int32 totalMs = seekable
		? (int32)std::min<bigtime_t>(fTotal / 1000, INT32_MAX)
		: 1000;
	int32 minimum;
	int32 maximum;
	fSeekBar->GetLimits(&minimum, &maximum);
	// During a drag the range, the enabled state and the value all stay as they are, since a new
	// range would change the time that the thumb stands for.
	if (!fSeekBar->IsDragged()) {
		// The range is set before the value, because BSlider holds a value to its current limits
		// and a long song's position would be cut to the old maximum.
		if (maximum != totalMs)
			fSeekBar->SetLimits(0, totalMs);
		fSeekBar->SetEnabled(seekable);
		fSeekBar->Follow(seekable ? (int32)(fElapsed / 1000) : 0);
		// The first update after the drag gives the display back to the elapsed time.
		if (fSeeking >= 0) {
			fSeeking = -1;
			Invalidate();
		}
	}
	fVolumeSlider->SetEnabled(!fListening);
	fVolumeSlider->Follow((int32)std::lround(fVolume * 100));
}


void
SongView::_UpdateTitle()
{
	if (Window() == NULL)
		return;
	BString title;
	// The status is compared as text, so these words must match what the player sends. With any
	// other status the title names no song.
	bool playing = fStatus == "Playing" || fStatus == "Paused";
	if (playing && fArtist.Length() > 0 && fTitle.Length() > 0) {
		title = fArtist;
		title += " - ";
		title += fTitle;
	} else if (playing && fTitle.Length() > 0)
		title = fTitle;
	else if (playing)
		title = fName;
	if (title.Length() > 0)
		title += " \xE2\x80\x94 ";
	title += "Orphix";
	// Updates also come for the time alone, so the title is set only when it differs.
	if (title != Window()->Title())
		Window()->SetTitle(title.String());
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
	if (message->FindString("artist", &text) == B_OK)
		fArtist = text;
	if (message->FindString("title", &text) == B_OK)
		fTitle = text;
	if (message->FindString("notice", &text) == B_OK)
		fNotice = text;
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
	// Runs after all fields are read, because whether the bar can seek depends on the listening
	// flag, the song and the total together.
	_UpdateControls();
	_UpdateTitle();
	Invalidate();
}


void
SongView::KeyDown(const char* bytes, int32 numBytes)
{
	// Keys also arrive here from PlayerSlider, which hands its parent those it does not use. The
	// arrows pressed in a slider stay there and move its thumb.
	if (numBytes != 1 || Window() == NULL)
		return;
	// Zero stands for a key without a meaning here, and then nothing is posted.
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
