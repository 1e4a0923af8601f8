#include "HostRun.h"

#include <outputs/GifRecorder.h>
#include <PngWriter.h>

#include <gtest/gtest.h>

#include <ReplacingFile.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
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


// A disk with this much room left, as the writers see it.
class FullDisk {
public:
	explicit FullDisk(size_t room)
	{
		sRoom = room;
		fOld = BPrivate::ReplacingFile::SetWriteFunction(&Write);
	}

	~FullDisk()
	{
		BPrivate::ReplacingFile::SetWriteFunction(fOld);
	}

private:
	static ssize_t Write(int fd, const void* data, size_t size)
	{
		if (sRoom == 0) {
			errno = ENOSPC;
			return -1;
		}
		ssize_t written = write(fd, data, std::min(size, sRoom));
		if (written > 0)
			sRoom -= written;
		return written;
	}

	static size_t sRoom;
	BPrivate::ReplacingFile::WriteFunction fOld;
};

size_t FullDisk::sRoom = 0;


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
					  kSide),
			B_OK);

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
				  kSide),
		B_OK);
	EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
	GifRecorder recorder;
	std::string error;
	ASSERT_TRUE(recorder.Open(gif.c_str(), kSide, kSide, 1, 4, &error))
		<< error;
	ASSERT_TRUE(recorder.AddFrame(pixels.data(), &error)) << error;
	EXPECT_EQ(ReadFile(gif), "old recording");
	ASSERT_TRUE(recorder.Close(&error)) << error;
	EXPECT_EQ(ReadFile(gif).substr(0, 6), "GIF89a");
	names = Names(folder.Path());
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, expected);
}


// A full disk is told in our words, with the file's name; the libraries'
// own messages stay out of the terminal. The first write may fail, or one
// in the middle of the picture, or the last as the file is finished.
TEST(OutputFiles, AFullDiskIsNamedInOurWords)
{
	struct Case {
		int32 side;
		size_t room;
	} cases[] = {{256, 0}, {256, 70000}, {8, 0}};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.side << " " << c.room);
		HostFolder folder;
		std::string png = folder.File("shot.png");
		std::string gif = folder.File("run.gif");
		WriteFile(gif, "old recording");
		const int32 pixelCount = c.side * c.side;
		testing::internal::CaptureStderr();
		{
			FullDisk disk(c.room);
			std::vector<uint32> pixels = Noise(pixelCount, 1);
			errno = 0;
			EXPECT_NE(BPrivate::PngWriter::Write(png.c_str(), pixels.data(),
						  c.side, c.side),
				B_OK);
			EXPECT_EQ(errno, ENOSPC);
		}

		FullDisk disk(c.room);
		GifRecorder recorder;
		std::string error;
		bool ok = recorder.Open(gif.c_str(), c.side, c.side, 1, 4, &error);
		ASSERT_TRUE(ok) << error;
		for (uint32 frame = 0; ok && frame < 4; frame++)
			ok = recorder.AddFrame(Noise(pixelCount, frame).data(), &error);
		ok = recorder.Close(&error) && ok;
		EXPECT_FALSE(ok);
		EXPECT_EQ(error,
			gif
				+ ": cannot write recording: no space left on "
				  "device");
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
		EXPECT_EQ(ReadFile(gif), "old recording");
		EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"run.gif"});
	}
}


// What a killed run left beside a file goes when the file is next
// written: only our own regular files of our name and pattern that no
// running writer holds.
TEST(OutputFiles, LeftoversOfKilledRunsAreRemovedAndNothingElse)
{
	HostFolder folder;
	auto path = [&](const char* name) { return folder.File(name); };
	WriteFile(path("run.gif.unfinished-a1B2c3"), "killed recording");
	WriteFile(path("shot.png.unfinished-Zz9Zz9"), "killed screenshot");
	// Another player still writing holds its file locked.
	WriteFile(path("run.gif.unfinished-Held00"), "recording under way");
	int held = open(path("run.gif.unfinished-Held00").c_str(),
		O_RDONLY | O_CLOEXEC);
	ASSERT_GE(held, 0);
	ASSERT_EQ(flock(held, LOCK_EX), 0);
	WriteFile(path("victim"), "not ours");
	ASSERT_EQ(symlink("victim", path("run.gif.unfinished-link00").c_str()), 0);
	ASSERT_EQ(mkdir(path("run.gif.unfinished-dir000").c_str(), 0755), 0);
	// A user's own copy may look like a name of mkstemp's.
	std::vector<std::string> others = {"run.gif.backup", "run.gif.a1B2c3",
		"other.gif.unfinished-a1B2c3", "run.gif.unfinished-abc",
		"run.gif.unfinished-a1B2c3d", "run.gif.unfinished-a-B2c3",
		"xrun.gif.unfinished-a1B2c3"};
	for (const std::string& name : others)
		WriteFile(path(name.c_str()), "not ours");

	GifRecorder recorder;
	std::string error;
	ASSERT_TRUE(recorder.Open(path("run.gif").c_str(), 8, 8, 1, 4, &error))
		<< error;
	std::vector<uint32> pixels(64, 0xff336699);
	ASSERT_TRUE(recorder.AddFrame(pixels.data(), &error)) << error;
	ASSERT_TRUE(recorder.Close(&error)) << error;
	ASSERT_EQ(BPrivate::PngWriter::Write(path("shot.png").c_str(),
				  pixels.data(), 8, 8),
		B_OK);
	close(held);

	std::vector<std::string> expected = others;
	expected.insert(expected.end(),
		{"run.gif", "run.gif.unfinished-Held00", "run.gif.unfinished-dir000",
			"run.gif.unfinished-link00", "shot.png", "victim"});
	std::sort(expected.begin(), expected.end());
	std::vector<std::string> names = Names(folder.Path());
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, expected);
	EXPECT_EQ(ReadFile(path("run.gif.unfinished-Held00")),
		"recording under way");
	EXPECT_EQ(ReadFile(path("victim")), "not ours");
}


// A recording without a single frame is not written, and the old one stays.
TEST(OutputFiles, ARecordingWithoutFramesIsNotWritten)
{
	HostFolder folder;
	std::string gif = folder.File("run.gif");
	WriteFile(gif, "old recording");
	GifRecorder recorder;
	std::string error;
	ASSERT_TRUE(recorder.Open(gif.c_str(), 8, 8, 1, 4, &error)) << error;
	EXPECT_TRUE(recorder.Close(&error)) << error;
	EXPECT_EQ(ReadFile(gif), "old recording");
	EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"run.gif"});
}
