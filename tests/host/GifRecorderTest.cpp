/*
 * Records small generated pictures with GifRecorder and checks what ends up in the file. Decode
 * reads a GIF back with giflib and paints each image over the screen left by the one before, so
 * that partial updates can be compared with whole expected pictures. A recorder has to be closed
 * before its file is read, and the alpha byte is masked off the expected pixels because Decode
 * yields none.
 */
#include "HostRun.h"

#include <outputs/GifRecorder.h>

#include <gif_lib.h>
#include <gtest/gtest.h>


// Reads a GIF back to whole screens, one per frame, as 0xRRGGBB.
static std::vector<std::vector<uint32>>
Decode(const std::string& path, int32* width, int32* height,
	std::vector<int32>* delays)
{
	std::vector<std::vector<uint32>> screens;
	int error = 0;
	GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
	EXPECT_NE(gif, nullptr);
	// A gtest ASSERT cannot be used in a function that returns a value, so a failed open leaves by
	// hand, with width, height and delays untouched.
	if (gif == NULL)
		return screens;
	EXPECT_EQ(DGifSlurp(gif), GIF_OK);
	*width = gif->SWidth;
	*height = gif->SHeight;
	std::vector<uint32> screen((size_t)*width * *height, 0);
	for (int32 i = 0; i < gif->ImageCount; i++) {
		SavedImage& image = gif->SavedImages[i];
		// Only the image's own colour map is used, so each image must carry one.
		ColorMapObject* map = image.ImageDesc.ColorMap;
		for (int32 y = 0; y < image.ImageDesc.Height; y++) {
			for (int32 x = 0; x < image.ImageDesc.Width; x++) {
				GifColorType c =
					map->Colors[image
									.RasterBits[y * image.ImageDesc.Width + x]];
				// An image at left 7, top 5 on a screen 40 pixels wide has its first pixel at 5 *
				// 40 + 7 = 207, while its raster is indexed by the image's own width.
				screen[(size_t)(y + image.ImageDesc.Top) * *width + x
					+ image.ImageDesc.Left] = c.Red << 16 | c.Green << 8
					| c.Blue;
			}
		}
		GraphicsControlBlock control;
		DGifSavedExtensionToGCB(gif, i, &control);
		delays->push_back(control.DelayTime);
		screens.push_back(screen);
	}
	DGifCloseFile(gif, &error);
	return screens;
}


TEST(GifRecorder, FramesReadBackWithTheirTimes)
{
	HostFolder folder;
	const int32 kWidth = 40, kHeight = 30;
	std::vector<uint32> frame(kWidth * kHeight, 0xff102030);
	std::vector<std::vector<uint32>> expected;

	GifRecorder recorder;
	std::string error;
	ASSERT_TRUE(recorder.Open(folder.File("a.gif").c_str(), kWidth, kHeight, 1,
		4, &error))
		<< error;
	ASSERT_TRUE(recorder.AddFrame(frame.data(), &error));
	expected.push_back(frame);
	// A small change, then the same picture twice more.
	frame[5 * kWidth + 7] = 0xffff0000;
	frame[9 * kWidth + 30] = 0xff00ff00;
	// The two calls after this one repeat the picture and must add no image, only time: 3 frames
	// of 4 make the delay of 12 expected below. So expected gets this picture once.
	ASSERT_TRUE(recorder.AddFrame(frame.data(), &error));
	ASSERT_TRUE(recorder.AddFrame(frame.data(), &error));
	ASSERT_TRUE(recorder.AddFrame(frame.data(), &error));
	expected.push_back(frame);
	// More colours than a GIF frame holds: the colour cube takes over.
	for (int32 i = 0; i < kWidth * kHeight; i++)
		frame[i] = 0xff000000 | (uint32)(i * 2654435761u >> 8);
	ASSERT_TRUE(recorder.AddFrame(frame.data(), &error));
	expected.push_back(frame);
	ASSERT_TRUE(recorder.Close(&error)) << error;
	EXPECT_EQ(recorder.CountFrames(), 5);

	int32 width = 0, height = 0;
	std::vector<int32> delays;
	std::vector<std::vector<uint32>> screens = Decode(folder.File("a.gif"),
		&width, &height, &delays);
	EXPECT_EQ(width, kWidth);
	EXPECT_EQ(height, kHeight);
	ASSERT_EQ(screens.size(), 3u);
	EXPECT_EQ(delays, (std::vector<int32>{4, 12, 4}));
	// These two pictures have one and three colours, few enough for a palette, so they must come
	// back exactly.
	for (size_t f = 0; f < 2; f++) {
		for (size_t i = 0; i < screens[f].size(); i++)
			ASSERT_EQ(screens[f][i], expected[f][i] & 0xffffff)
				<< f << " " << i;
	}
	for (size_t i = 0; i < screens[2].size(); i++) {
		uint32 want = expected[2][i];
		uint32 got = screens[2][i];
		// Checked channel by channel, as the reduced palette only comes near the colours: 100
		// accepts 74 to 126.
		for (int32 shift : {0, 8, 16}) {
			EXPECT_NEAR((int32)(got >> shift & 255),
				(int32)(want >> shift & 255), 26)
				<< i;
		}
	}
}


// Enlarged: every frame pixel a block, the changed rectangles included.
TEST(GifRecorder, ScaledFramesAreBlocksOfThePixels)
{
	HostFolder folder;
	const int32 kWidth = 12, kHeight = 7, kScale = 3;
	std::vector<uint32> frame(kWidth * kHeight);
	// i stops at 83, so the largest channel value is 249 and nothing carries into the next
	// channel. The 84 different colours fit one palette, which lets the comparison be exact.
	for (int32 i = 0; i < kWidth * kHeight; i++)
		frame[i] = 0xff000000 | (uint32)(i * 0x030201);
	std::vector<std::vector<uint32>> expected;
	GifRecorder recorder;
	std::string error;
	ASSERT_TRUE(recorder.Open(folder.File("a.gif").c_str(), kWidth, kHeight,
		kScale, 4, &error))
		<< error;
	ASSERT_TRUE(recorder.AddFrame(frame.data(), &error));
	expected.push_back(frame);
	frame[5 * kWidth + 7] = 0xffff0000;
	frame[6 * kWidth + 11] = 0xff00ff00;
	ASSERT_TRUE(recorder.AddFrame(frame.data(), &error));
	expected.push_back(frame);
	ASSERT_TRUE(recorder.Close(&error)) << error;

	int32 width = 0, height = 0;
	std::vector<int32> delays;
	std::vector<std::vector<uint32>> screens = Decode(folder.File("a.gif"),
		&width, &height, &delays);
	ASSERT_EQ(width, kWidth * kScale);
	ASSERT_EQ(height, kHeight * kScale);
	ASSERT_EQ(screens.size(), 2u);
	for (size_t f = 0; f < screens.size(); f++) {
		for (int32 y = 0; y < height; y++) {
			for (int32 x = 0; x < width; x++) {
				ASSERT_EQ(screens[f][(size_t)y * width + x],
					expected[f][(y / kScale) * kWidth + x / kScale] & 0xffffff)
					<< "frame " << f << " at " << x << "," << y;
			}
		}
	}
}


TEST(GifRecorder, ComparingOnlyTheChangedAreasWritesTheSameFile)
{
	// Two changes far apart in one frame, one of them only in the second
	// area given; then an area that holds no change at all.
	HostFolder folder;
	const int32 kWidth = 64, kHeight = 48;
	std::vector<uint32> frame(kWidth * kHeight, 0xff405060);
	GifRecorder whole, areas;
	std::string error;
	ASSERT_TRUE(whole.Open(folder.File("whole.gif").c_str(), kWidth, kHeight, 2,
		4, &error))
		<< error;
	ASSERT_TRUE(areas.Open(folder.File("areas.gif").c_str(), kWidth, kHeight, 2,
		4, &error))
		<< error;
	// Both recorders get the same frame, so the areas passed must cover every pixel changed since
	// the last call.
	auto add = [&](const std::vector<GifRecorder::Area>& changed) {
		ASSERT_TRUE(whole.AddFrame(frame.data(), &error)) << error;
		ASSERT_TRUE(areas.AddFrame(frame.data(), changed, &error)) << error;
	};
	// No area is named for the first frame, yet it must be recorded in full.
	add({});
	frame[3 * kWidth + 2] = 0xffff0000;
	frame[40 * kWidth + 60] = 0xff00ff00;
	add({{0, 0, 9, 9}, {50, 35, 63, 47}});
	add({{10, 10, 20, 20}});
	frame[47 * kWidth + 63] = 0xff0000ff;
	// This area reaches past the 64 by 48 frame on three sides and must act as if cut to it; the
	// change sits in the bottom right corner.
	add({{-5, 30, 70, 60}});
	ASSERT_TRUE(whole.Close(&error)) << error;
	ASSERT_TRUE(areas.Close(&error)) << error;
	EXPECT_EQ(whole.CountFrames(), areas.CountFrames());
	EXPECT_EQ(ReadFile(folder.File("whole.gif")),
		ReadFile(folder.File("areas.gif")));
}


TEST(GifRecorder, UnwritablePathIsNamed)
{
	GifRecorder recorder;
	std::string error;
	EXPECT_FALSE(recorder.Open("/nonexistent/a.gif", 10, 10, 1, 4, &error));
	// rfind from position 0 matches only at the start, so any text may follow this prefix.
	EXPECT_EQ(error.rfind("/nonexistent/a.gif: cannot create recording", 0), 0u)
		<< error;
}
