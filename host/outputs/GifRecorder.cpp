/*
 * Builds an animated GIF from screen pictures, written through giflib into a ReplacingFile.
 * AddFrame compares each picture with a copy of the last one and keeps the rectangle around the
 * differences, enlarged, as the pending image; an unchanged picture only adds to that image's
 * delay. GIF puts the delay ahead of the image, so the pending one is written when the next change
 * arrives or in Close. Open has to succeed before frames are added, and Close commits the file.
 */
#include "outputs/GifRecorder.h"

#include "shared/InputFile.h"

#include <PixelScaler.h>

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>


GifRecorder::GifRecorder()
	:
	fGif(NULL),
	fWidth(0),
	fHeight(0),
	fScale(1),
	fDelay(4),
	fFrames(0),
	fHasPrevious(false),
	fPending(false),
	fLeft(0),
	fTop(0),
	fRight(0),
	fBottom(0),
	fPendingDelay(0)
{
}


GifRecorder::~GifRecorder()
{
	// Without Close the pending image is not written and nothing is committed. The writer can
	// still be called here, as fOutput outlives this body.
	if (fGif != NULL) {
		int error;
		EGifCloseFile(fGif, &error);
	}
}


// Through our own file, so that a failed write is known by its errno.
static int
WriteData(GifFileType* gif, const GifByteType* data, int size)
{
	BPrivate::ReplacingFile* output = (BPrivate::ReplacingFile*)gif->UserData;
	// giflib takes a count other than size as a failed write, so 0 reports the failure.
	return output->Write(data, size) ? size : 0;
}


bool
GifRecorder::_Fail(std::string* error, const char* what)
{
	std::string reason;
	// The file's own error goes first, since giflib knows only that a write failed, not why.
	if (fOutput.Error() != 0)
		reason = BPrivate::ReplacingFile::Reason(fOutput.Error());
	else if (fGif != NULL && fGif->Error != 0 && GifErrorString(fGif->Error))
		reason = GifErrorString(fGif->Error);
	*error = EscapedBytes(fPath) + ": " + what
		+ (reason.empty() ? "" : ": " + reason);
	return false;
}


bool
GifRecorder::Open(const char* path, int32 width, int32 height, int32 scale,
	int32 delayCentiseconds, std::string* error)
{
	fPath = path;
	// GIF keeps sizes in 16 bits. At width 640 a scale of 102 gives 65280 and passes, 103 gives
	// 65920 and is refused; the 64-bit products cannot overflow.
	if (width < 1 || height < 1 || scale < 1 || (int64)width * scale > 65535
		|| (int64)height * scale > 65535) {
		*error = EscapedBytes(fPath) + ": bad recording size";
		return false;
	}
	// Under a temporary name until whole: a recording cut short by a full
	// disk leaves nothing under the real one.
	if (!fOutput.Open(path)) {
		*error = EscapedBytes(fPath) + ": cannot create recording: "
			+ BPrivate::ReplacingFile::Reason(errno);
		return false;
	}
	int code = 0;
	fGif = EGifOpen(&fOutput, WriteData, &code);
	if (fGif == NULL) {
		fOutput.Abandon();
		*error = EscapedBytes(fPath)
			+ ": cannot create recording: out of memory";
		return false;
	}
	fWidth = width;
	fHeight = height;
	fScale = scale;
	fDelay = std::max<int32>(1, delayCentiseconds);
	// Version 89a has the extensions used for looping and delays. It is set before the screen
	// descriptor, which writes the version out.
	EGifSetGifVersion(fGif, true);
	if (EGifPutScreenDesc(fGif, width * scale, height * scale, 8, 0, NULL)
		== GIF_ERROR)
		return _Fail(error, "cannot write recording");

	// Loop for ever.
	static const unsigned char kLoop[3] = {1, 0, 0};
	if (EGifPutExtensionLeader(fGif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR
		|| EGifPutExtensionBlock(fGif, 11, "NETSCAPE2.0") == GIF_ERROR
		|| EGifPutExtensionBlock(fGif, 3, kLoop) == GIF_ERROR
		|| EGifPutExtensionTrailer(fGif) == GIF_ERROR) {
		return _Fail(error, "cannot write recording");
	}
	return true;
}


bool
GifRecorder::AddFrame(const uint32* pixels, std::string* error)
{
	return AddFrame(pixels, {Area{0, 0, fWidth - 1, fHeight - 1}}, error);
}


bool
GifRecorder::AddFrame(const uint32* pixels, const std::vector<Area>& changed,
	std::string* error)
{
	if (fGif == NULL) {
		*error = EscapedBytes(fPath) + ": recording is not open";
		return false;
	}
	int32 left = 0, top = 0, right = fWidth - 1, bottom = fHeight - 1;
	// The first picture is stored whole. Later ones start from an inside-out rectangle, and right
	// stays -1 if no difference is found.
	if (fHasPrevious) {
		left = fWidth;
		top = fHeight;
		right = -1;
		bottom = -1;
		for (const Area& given : changed) {
			const int32 areaLeft = std::max<int32>(given.left, 0);
			const int32 areaRight = std::min<int32>(given.right, fWidth - 1);
			const int32 areaTop = std::max<int32>(given.top, 0);
			const int32 areaBottom = std::min<int32>(given.bottom, fHeight - 1);
			if (areaLeft > areaRight)
				continue;
			for (int32 y = areaTop; y <= areaBottom; y++) {
				const uint32* row = pixels + (size_t)y * fWidth;
				const uint32* old = fPrevious.data() + (size_t)y * fWidth;
				// Once the row is known to differ inside the area, the two scans below need no
				// bounds: each must meet a differing pixel.
				if (memcmp(row + areaLeft, old + areaLeft,
						(areaRight - areaLeft + 1) * sizeof(uint32))
					== 0)
					continue;
				int32 first = areaLeft;
				while (row[first] == old[first])
					first++;
				int32 last = areaRight;
				while (row[last] == old[last])
					last--;
				// One rectangle covers all changes: pixels differing at (10, 5) and (40, 8) give
				// 10 to 40 by 5 to 8, 31 x 4 pixels.
				left = std::min(left, first);
				right = std::max(right, last);
				top = std::min(top, y);
				bottom = std::max(bottom, y);
			}
		}
		if (right < 0) {
			// With a delay of 4, an image followed by two unchanged pictures stays for 12
			// hundredths of a second.
			fPendingDelay += fDelay;
			fFrames++;
			return true;
		}
	}

	// The last image's time on screen is now known, and it must be written before its fields are
	// overwritten.
	if (fPending && !_WritePending(error))
		return false;

	fPending = true;
	fLeft = left;
	fTop = top;
	fRight = right;
	fBottom = bottom;
	fPendingDelay = fDelay;
	int32 width = right - left + 1;
	int32 height = bottom - top + 1;
	fPendingPixels.resize((size_t)width * height * fScale * fScale);
	// The source steps by whole picture rows, while the enlarged copy is packed to the rectangle's
	// own width.
	BPrivate::PixelScaler::Scale(pixels + (size_t)top * fWidth + left, fWidth,
		width, height, fScale, fPendingPixels.data(), width * fScale);
	// Outside the changed rectangle the last frame is the same already.
	fPrevious.resize((size_t)fWidth * fHeight);
	for (int32 y = top; y <= bottom; y++) {
		memcpy(&fPrevious[(size_t)y * fWidth + left],
			pixels + (size_t)y * fWidth + left, width * sizeof(uint32));
	}
	fHasPrevious = true;
	fFrames++;
	return true;
}


bool
GifRecorder::_WritePending(std::string* error)
{
	fPending = false;
	int32 width = (fRight - fLeft + 1) * fScale;
	int32 height = (fBottom - fTop + 1) * fScale;

	// The exact colours when there are few enough (the usual case for a
	// screen of flat boxes), else a fixed colour cube.
	// Runs of one colour are the rule: the last one is looked up once.
	std::unordered_map<uint32, uint8> indices;
	std::vector<GifColorType> colors;
	bool exact = true;
	// Masked colours have a zero top byte, so this value matches none and the first pixel is
	// looked up.
	uint32 lastRgb = 0xffffffff;
	for (uint32 pixel : fPendingPixels) {
		uint32 rgb = pixel & 0xffffff;
		if (rgb == lastRgb)
			continue;
		lastRgb = rgb;
		if (indices.count(rgb) != 0)
			continue;
		if (colors.size() == 256) {
			exact = false;
			break;
		}
		indices[rgb] = (uint8)colors.size();
		colors.push_back({(GifByteType)(rgb >> 16), (GifByteType)(rgb >> 8),
			(GifByteType)rgb});
	}
	// Six levels a channel, 0 to 255 in steps of 51, make 216 colours. The order of the loops puts
	// each at r * 36 + g * 6 + b, which the line loop below relies on.
	if (!exact) {
		colors.clear();
		for (int32 r = 0; r < 6; r++) {
			for (int32 g = 0; g < 6; g++) {
				for (int32 b = 0; b < 6; b++) {
					colors.push_back({(GifByteType)(r * 51),
						(GifByteType)(g * 51), (GifByteType)(b * 51)});
				}
			}
		}
	}
	// GIF colour maps hold a power of two of entries: 5 colours are padded with black to 8, the
	// cube's 216 to 256.
	int32 mapSize = 2;
	while (mapSize < (int32)colors.size())
		mapSize *= 2;
	colors.resize(mapSize, GifColorType{0, 0, 0});
	ColorMapObject* map = GifMakeMapObject(mapSize, colors.data());
	if (map == NULL) {
		*error = EscapedBytes(fPath) + ": out of memory";
		return false;
	}

	GraphicsControlBlock control;
	// Each image stays in place, so that the next one need only cover what changed.
	control.DisposalMode = DISPOSE_DO_NOT;
	control.UserInputFlag = false;
	// The field has 16 bits, so a still screen is shown for at most 65535 hundredths, about eleven
	// minutes.
	control.DelayTime = std::min<int32>(fPendingDelay, 65535);
	control.TransparentColor = NO_TRANSPARENT_COLOR;
	GifByteType extension[4];
	size_t length = EGifGCBToExtension(&control, extension);

	bool ok = EGifPutExtension(fGif, GRAPHICS_EXT_FUNC_CODE, (int)length,
				  extension)
			!= GIF_ERROR
		&& EGifPutImageDesc(fGif, fLeft * fScale, fTop * fScale, width, height,
			   false, map)
			!= GIF_ERROR;
	// giflib made its own copy of the map, so ours is freed whether or not the calls succeeded.
	GifFreeMapObject(map);

	std::vector<GifPixelType> line(width);
	lastRgb = 0xffffffff;
	GifPixelType lastIndex = 0;
	for (int32 y = 0; ok && y < height; y++) {
		const uint32* row = &fPendingPixels[(size_t)y * width];
		for (int32 x = 0; x < width; x++) {
			uint32 rgb = row[x] & 0xffffff;
			if (exact) {
				if (rgb != lastRgb) {
					lastRgb = rgb;
					lastIndex = indices[rgb];
				}
				line[x] = lastIndex;
			} else {
				// Adding 25 rounds to the nearest level: 76 gives 101 / 51 = 1 (51), 77 gives 102
				// / 51 = 2 (102).
				int32 r = (((rgb >> 16) & 255) + 25) / 51;
				int32 g = (((rgb >> 8) & 255) + 25) / 51;
				int32 b = ((rgb & 255) + 25) / 51;
				line[x] = (GifPixelType)(r * 36 + g * 6 + b);
			}
		}
		ok = EGifPutLine(fGif, line.data(), width) != GIF_ERROR;
	}
	if (!ok)
		return _Fail(error, "cannot write recording");
	return true;
}


bool
GifRecorder::Close(std::string* error)
{
	if (fGif == NULL)
		return true;
	// giflib is closed first, as it may still write through fOutput; then the file is given up.
	if (fFrames == 0) {
		int code = 0;
		EGifCloseFile(fGif, &code);
		fGif = NULL;
		fOutput.Abandon();
		return true;
	}
	// No later picture will push the last image out, so it is written here with the delay gathered
	// so far.
	bool ok = !fPending || _WritePending(error);
	int code = 0;
	// With our own writer this closes no file; a failed write is ours.
	EGifCloseFile(fGif, &code);
	fGif = NULL;
	if (ok && fOutput.Commit() != B_OK)
		ok = _Fail(error, "cannot write recording");
	fOutput.Abandon();
	return ok;
}
