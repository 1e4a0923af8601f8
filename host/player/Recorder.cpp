/*
 * Writes the display to an animated GIF in step with the player's clock, and saves single
 * pictures. Start opens the file, RecordDue then adds a frame for each 40 ms the clock has passed,
 * and Finish closes it. A failed Start or RecordDue leaves fRecording false, so no later call adds
 * frames.
 */
#include "player/Recorder.h"

#include "outputs/GifRecorder.h"
#include "shared/InputFile.h"

#include <Display.h>
#include <ReplacingFile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>


using BPrivate::Display;

// 25 frames per second of audio.
static const bigtime_t kFrameInterval = 40000;


Recorder::Recorder(double limit)
	:
	fRecording(false),
	fNextFrame(kFrameInterval),
	fTotal(-1),
	fLimit(limit),
	fLastPercent(-1)
{
}


Recorder::~Recorder()
{
}


bool
Recorder::Start(const std::string& path, std::string* error)
{
	BRect screen = Display::Default().ScreenFrame();
	fPath = path;
	fGif.reset(new GifRecorder);
	// The rectangle's edges are inclusive, hence the added one: 0 to 639 is 640 pixels. GIF delays
	// count hundredths of a second, so 40000 microseconds become 4.
	fRecording = fGif->Open(path.c_str(), screen.IntegerWidth() + 1,
		screen.IntegerHeight() + 1, Display::Default().PictureScale(),
		kFrameInterval / 10000, error);
	return fRecording;
}


bool
Recorder::RecordDue(bigtime_t clock, std::string* error)
{
	// Catches up after a late call: with the clock at 100000 it records the frames of 40000 and
	// 80000 and leaves 120000 as the next.
	while (fRecording && fNextFrame <= clock) {
		// Only what the windows changed is composed again and compared.
		int32 width = 0, height = 0;
		std::vector<BRect> changed;
		Display::Default().ComposeChanges(fScreen, &width, &height, &changed);
		std::vector<GifRecorder::Area> areas;
		for (const BRect& area : changed) {
			areas.push_back(GifRecorder::Area{(int32)area.left, (int32)area.top,
				(int32)area.right, (int32)area.bottom});
		}
		if (!fGif->AddFrame(fScreen.data(), areas, error)) {
			fRecording = false;
			return false;
		}
		fNextFrame += kFrameInterval;
	}
	return true;
}


void
Recorder::ShowProgress(bigtime_t clock, bool done)
{
	if (!isatty(STDERR_FILENO))
		return;
	bigtime_t total = fTotal;
	// A limit shorter than the sources, or one given while their length is unknown, becomes the
	// whole.
	if (fLimit >= 0 && (total < 0 || fLimit * 1e6 < total))
		total = (bigtime_t)(fLimit * 1e6);
	int32 percent = done ? 100
		: total > 0      ? (int32)std::min<bigtime_t>(100, clock * 100 / total)
						 : 0;
	if (percent == fLastPercent && !done)
		return;
	fLastPercent = percent;
	const int32 kWidth = 30;
	char bar[kWidth + 1];
	// At 25 percent, 25 * 30 / 100 fills 7 of the 30 places.
	for (int32 i = 0; i < kWidth; i++)
		bar[i] = i < percent * kWidth / 100 ? '#' : '-';
	bar[kWidth] = '\0';
	fprintf(stderr, "\rrecording [%s] %3d%% %6.1f s%s", bar, (int)percent,
		clock / 1e6, done ? "\n" : "");
	fflush(stderr);
}


bool
Recorder::Finish(bigtime_t clock, std::string* error)
{
	if (!fRecording) {
		// After a failure the reason was already given by Start or RecordDue, so it is not
		// reported twice.
		fGif.reset();
		return true;
	}
	ShowProgress(clock, true);
	if (fGif->CountFrames() == 0) {
		fprintf(stderr,
			"orphix: warning: %s: no recording written: "
			"nothing played\n",
			EscapedBytes(fPath).c_str());
	}
	bool closed = fGif->Close(error);
	fGif.reset();
	return closed;
}


bool
Recorder::Screenshot(const std::string& path, std::string* error)
{
	if (Display::Default().WriteScreenshot(path.c_str()) == B_OK)
		return true;
	*error = EscapedBytes(path) + ": cannot write screenshot: "
		+ BPrivate::ReplacingFile::Reason(errno);
	return false;
}
