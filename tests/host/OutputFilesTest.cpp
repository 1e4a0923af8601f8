#include "HostRun.h"

#include <GifRecorder.h>
#include <PngWriter.h>

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>


namespace {

// Writes past this many bytes fail as on a full disk.
class FileSizeLimit {
public:
	explicit FileSizeLimit(rlim_t bytes)
	{
		fOldHandler = signal(SIGXFSZ, SIG_IGN);
		getrlimit(RLIMIT_FSIZE, &fOld);
		struct rlimit limit = fOld;
		limit.rlim_cur = bytes;
		setrlimit(RLIMIT_FSIZE, &limit);
	}

	~FileSizeLimit()
	{
		setrlimit(RLIMIT_FSIZE, &fOld);
		signal(SIGXFSZ, fOldHandler);
	}

private:
	struct rlimit fOld;
	sighandler_t fOldHandler;
};


std::vector<std::string>
Names(const std::string& folder)
{
	std::vector<std::string> names;
	DIR* dir = opendir(folder.c_str());
	while (dir != NULL) {
		struct dirent* entry = readdir(dir);
		if (entry == NULL)
			break;
		if (entry->d_name[0] != '.')
			names.push_back(entry->d_name);
	}
	if (dir != NULL)
		closedir(dir);
	return names;
}


// Noise does not compress, so a few frames outgrow the limit.
std::vector<uint32>
Noise(int32 count, uint32 seed)
{
	std::vector<uint32> pixels(count);
	for (uint32& pixel : pixels) {
		seed = seed * 1664525 + 1013904223;
		pixel = 0xff000000 | (seed >> 8);
	}
	return pixels;
}

}	// namespace


// A picture cut short by a full disk leaves nothing under its name, and an
// old file of that name stays as it was; a whole one replaces it.
TEST(OutputFiles, WrittenWholeOrNotAtAll)
{
	HostFolder folder;
	std::string png = folder.File("shot.png");
	std::string gif = folder.File("run.gif");
	WriteFile(png, "old picture");
	WriteFile(gif, "old recording");
	const int32 kSide = 64;
	{
		FileSizeLimit limit(2000);
		std::vector<uint32> pixels = Noise(kSide * kSide, 1);
		EXPECT_NE(BPrivate::PngWriter::Write(png.c_str(), pixels.data(), kSide,
			kSide), B_OK);

		GifRecorder recorder;
		std::string error;
		bool ok = recorder.Open(gif.c_str(), kSide, kSide, 1, 4, &error);
		for (uint32 frame = 0; ok && frame < 8; frame++)
			ok = recorder.AddFrame(Noise(kSide * kSide, frame).data(), &error);
		ok = recorder.Close(&error) && ok;
		EXPECT_FALSE(ok);
		EXPECT_EQ(error.rfind(gif + ": cannot ", 0), 0u) << error;
	}
	EXPECT_EQ(ReadFile(png), "old picture");
	EXPECT_EQ(ReadFile(gif), "old recording");
	std::vector<std::string> expected = {"run.gif", "shot.png"};
	std::vector<std::string> names = Names(folder.Path());
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, expected);

	std::vector<uint32> pixels = Noise(kSide * kSide, 2);
	ASSERT_EQ(BPrivate::PngWriter::Write(png.c_str(), pixels.data(), kSide,
		kSide), B_OK);
	EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
	GifRecorder recorder;
	std::string error;
	ASSERT_TRUE(recorder.Open(gif.c_str(), kSide, kSide, 1, 4, &error)) << error;
	ASSERT_TRUE(recorder.AddFrame(pixels.data(), &error)) << error;
	EXPECT_EQ(ReadFile(gif), "old recording");
	ASSERT_TRUE(recorder.Close(&error)) << error;
	EXPECT_EQ(ReadFile(gif).substr(0, 6), "GIF89a");
	names = Names(folder.Path());
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, expected);
}
