#ifndef RECORDER_H
#define RECORDER_H

#include <SupportDefs.h>

#include <memory>
#include <string>
#include <vector>

class GifRecorder;

// Records the screen, 25 frames to the second of the player's clock, with
// a progress line on a terminal; and takes screenshots.
class Recorder {
public:
	// limit: the seconds the run is cut to, < 0 for none.
							Recorder(double limit);
							~Recorder();

	// false with a one-line reason naming the file.
			bool			Start(const std::string& path,
								std::string* error);
			bool			IsRecording() const { return fRecording; }
	// Of every source, or -1: the progress line's whole.
			void			SetTotal(bigtime_t total) { fTotal = total; }

			bool			IsDue(bigtime_t clock) const
								{ return fRecording && fNextFrame <= clock; }
	// Records every frame due by clock; false with the reason when the
	// recording failed and has stopped.
			bool			RecordDue(bigtime_t clock, std::string* error);
			void			ShowProgress(bigtime_t clock, bool done);
	// Finishes the file; false with the reason when it cannot be written.
			bool			Finish(bigtime_t clock, std::string* error);

	static	bool			Screenshot(const std::string& path,
								std::string* error);

private:
			std::unique_ptr<GifRecorder> fGif;
			std::string		fPath;
			// The screen as last recorded, composed again where it changed.
			std::vector<uint32> fScreen;
			bool			fRecording;
			bigtime_t		fNextFrame;
			bigtime_t		fTotal;
			double			fLimit;
			int32			fLastPercent;
};

#endif
