#include <sources/DemoTune.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>


TEST(DemoTune, MadeAsItPlaysPeaksJustBelowFullScaleAndSeeks)
{
	// The tune is scaled by its peak, known ahead so that it can be made
	// as it plays: the loudest sample must come out at 0.89 of full scale.
	DemoTune demo;
	const int64 frames = demo.CountFrames();
	std::vector<int16> all((size_t)frames * 2);
	int64 read = 0;
	for (int32 got; (got = demo.Read(&all[read * 2], 1024)) > 0;)
		read += got;
	ASSERT_EQ(read, frames);
	EXPECT_EQ(frames % 1024, 0) << "whole buffers only";
	int32 peak = 0;
	for (int16 sample : all)
		peak = std::max(peak, std::abs((int32)sample));
	EXPECT_NEAR(peak, 29163, 1);
	EXPECT_EQ(demo.Read(all.data(), 1024), 0) << "nothing after the end";

	// Seeking either way gives the frames a straight read gave.
	std::vector<int16> part(2 * 500);
	for (int64 frame : {(int64)300000, (int64)1000, frames - 200}) {
		ASSERT_TRUE(demo.Seek(frame));
		int32 got = demo.Read(part.data(), 500);
		ASSERT_EQ(got, std::min<int64>(500, frames - frame));
		EXPECT_TRUE(std::equal(part.begin(), part.begin() + got * 2,
			all.begin() + frame * 2))
			<< "at " << frame;
	}
	EXPECT_FALSE(demo.Seek(-1));
}
