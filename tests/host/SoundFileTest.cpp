#include "HostRun.h"

#include <SoundFile.h>

#include <sndfile.h>
#include <gtest/gtest.h>

#include <cstring>


TEST(SoundFile, SongNames)
{
	struct Case {
		const char* path;
		const char* title;
		const char* artist;
		const char* name;
	} cases[] = {
		{"/music/a.wav", "Song", "Band", "Band - Song"},
		{"/music/a.wav", "Song", NULL, "Song"},
		{"/music/a.wav", "Song", "  ", "Song"},
		{"/music/a.wav", NULL, "Band", "a"},
		{"/music/a.wav", "", "Band", "a"},
		{"/music/live.2003.flac", NULL, NULL, "live.2003"},
		{"/music/.hidden", NULL, NULL, ".hidden"},
		{"noext", NULL, NULL, "noext"},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(SoundFile::NameFor(c.path, c.title, c.artist), c.name)
			<< c.path;
	}
}


// Writes frames of the given channel values and reads them back as stereo.
static std::vector<int16>
RoundTrip(const HostFolder& folder, int32 format,
	const std::vector<float>& frame, int32 frames, int32* rate)
{
	std::string path = folder.File("t" + std::to_string(format) + "-"
		+ std::to_string(frame.size()));
	SF_INFO info;
	memset(&info, 0, sizeof(info));
	info.samplerate = 22050;
	info.channels = (int)frame.size();
	info.format = format;
	SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
	EXPECT_NE(file, nullptr) << sf_strerror(NULL);
	if (file == NULL)
		return {};
	std::vector<float> samples;
	for (int32 i = 0; i < frames; i++)
		samples.insert(samples.end(), frame.begin(), frame.end());
	sf_writef_float(file, samples.data(), frames);
	sf_close(file);

	SoundFile sound;
	std::string error;
	EXPECT_TRUE(sound.Open(path.c_str(), &error)) << error;
	*rate = sound.SampleRate();
	EXPECT_EQ(sound.CountFrames(), frames);
	std::vector<int16> stereo((size_t)frames * 2 + 200);
	int32 got = 0, n;
	while ((n = sound.Read(stereo.data() + got * 2, 100)) > 0)
		got += n;
	EXPECT_EQ(got, frames);
	stereo.resize((size_t)got * 2);
	return stereo;
}


TEST(SoundFile, AnyChannelCountAndFormatBecomesStereo)
{
	HostFolder folder;
	struct Case {
		int32 format;
		std::vector<float> frame;
		int16 left;
		int16 right;
	} cases[] = {
		{SF_FORMAT_WAV | SF_FORMAT_PCM_16, {0.5f}, 16384, 16384},
		{SF_FORMAT_WAV | SF_FORMAT_PCM_24, {0.5f, -0.25f}, 16384, -8192},
		{SF_FORMAT_WAV | SF_FORMAT_FLOAT, {1.5f, -1.5f}, 32767, -32768},
		{SF_FORMAT_FLAC | SF_FORMAT_PCM_16, {0.5f, 0.5f, 0.25f}, 12288, 16384},
		{SF_FORMAT_WAV | SF_FORMAT_PCM_16,
			{0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f}, 16384, 8192},
	};
	for (const Case& c : cases) {
		int32 rate = 0;
		std::vector<int16> stereo = RoundTrip(folder, c.format, c.frame, 300,
			&rate);
		ASSERT_EQ(stereo.size(), 600u);
		EXPECT_EQ(rate, 22050);
		EXPECT_NEAR(stereo[20], c.left, 2) << c.frame.size() << " channels";
		EXPECT_NEAR(stereo[21], c.right, 2) << c.frame.size() << " channels";
	}
}


TEST(SoundFile, UnreadableFilesAreNamed)
{
	HostFolder folder;
	WriteFile(folder.File("text.wav"), "hello");
	for (std::string path : {folder.File("text.wav"), folder.File("none.wav"),
			folder.Path()}) {
		SoundFile sound;
		std::string error;
		EXPECT_FALSE(sound.Open(path.c_str(), &error));
		EXPECT_EQ(error.rfind(path + ": cannot play: ", 0), 0u) << error;
	}
}
