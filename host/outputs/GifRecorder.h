#ifndef GIF_RECORDER_H
#define GIF_RECORDER_H

#include <ReplacingFile.h>
#include <SupportDefs.h>

#include <string>
#include <vector>

typedef struct GifFileType GifFileType;

// An animated GIF of a screen, frame by frame. Each frame stores only the
// rectangle that changed; unchanged frames lengthen the one before.
class GifRecorder {
public:
							GifRecorder();
							~GifRecorder();

	// False with a one-line reason naming the file. The picture shows
	// each pixel of the frames as a scale x scale block.
			bool			Open(const char* path, int32 width, int32 height,
								int32 scale, int32 delayCentiseconds,
								std::string* error);
	// Screen pixels, inclusive.
	struct Area {
		int32			left;
		int32			top;
		int32			right;
		int32			bottom;
	};

	// pixels: 0xAARRGGBB, width * height, the size given to Open.
			bool			AddFrame(const uint32* pixels, std::string* error);
	// The same when only these areas can differ from the last frame: only
	// they are compared.
			bool			AddFrame(const uint32* pixels,
								const std::vector<Area>& changed,
								std::string* error);
	// Only a recording closed without error takes the file's name; one
	// without frames is not written (an old file stays as it was).
			bool			Close(std::string* error);

			int32			CountFrames() const { return fFrames; }

private:
							GifRecorder(const GifRecorder&) = delete;
			GifRecorder&	operator=(const GifRecorder&) = delete;

			bool			_WritePending(std::string* error);
			bool			_Fail(std::string* error, const char* what);

			GifFileType*	fGif;
			BPrivate::ReplacingFile fOutput;
			std::string		fPath;
			int32			fWidth;
			int32			fHeight;
			int32			fScale;
			int32			fDelay;
			int32			fFrames;
			std::vector<uint32> fPrevious;
			bool			fHasPrevious;

	// The last changed rectangle (in frame pixels; its pixels enlarged),
	// held until the next frame tells how long it stays on screen.
			bool			fPending;
			int32			fLeft, fTop, fRight, fBottom;
			int32			fPendingDelay;
			std::vector<uint32> fPendingPixels;
};

#endif
