#include "BarLevels.h"
#include "HostRun.h"

#include <shared/SongName.h>
#include <shared/TimeText.h>
#include <sources/SoundFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sys/stat.h>
#include <unistd.h>


namespace {

// 3 kHz at 48 kHz is bin 32 of the 512-point transform: bar 13, alone.
const double kTone = 3000;
const int32 kRate = 48000;
const int32 kToneBar = 13;


std::vector<int16>
ReadAll(SoundFile& sound, int32 chunk = 1000)
{
	std::vector<int16> stereo;
	std::vector<int16> buffer((size_t)chunk * 2);
	int32 got;
	while ((got = sound.Read(buffer.data(), chunk)) > 0)
		stereo.insert(stereo.end(), buffer.begin(), buffer.begin() + got * 2);
	return stereo;
}


double
Rms(const std::vector<int16>& stereo, int32 channel)
{
	double sum = 0;
	size_t frames = stereo.size() / 2;
	for (size_t i = 0; i < frames; i++)
		sum += (double)stereo[i * 2 + channel] * stereo[i * 2 + channel];
	return frames > 0 ? std::sqrt(sum / frames) / 32768 : 0;
}


int32
LoudestBar(const std::vector<int16>& stereo)
{
	LevelFigures figures = MeasureLevels(stereo, 1024);
	return std::max_element(figures.median.begin(), figures.median.end())
		- figures.median.begin();
}


// One tagged signal, and the files each test makes from it.
class SoundFileTest : public testing::Test {
protected:
	void SetUp() override
	{
		fSource = fFolder.File("source.wav");
		WriteSine(fSource, kTone, 0.5, 1.0, kRate, 2, "Song", "Band");
	}

	std::string Make(const std::string& name,
		const std::vector<std::string>& options, std::string source = "")
	{
		std::string path = fFolder.File(name);
		std::vector<std::string> arguments = {"-i",
			source.empty() ? fSource : source};
		arguments.insert(arguments.end(), options.begin(), options.end());
		arguments.push_back(path);
		EXPECT_TRUE(Ffmpeg(arguments)) << "ffmpeg could not make " << name;
		return path;
	}

	// Made and opened; false, with the failure noted, when either went wrong.
	bool MakeAndOpen(SoundFile& sound, const std::string& name,
		const std::vector<std::string>& options, const std::string& source = "")
	{
		std::string path = Make(name, options, source);
		std::string error;
		bool opened = sound.Open(path.c_str(), &error);
		EXPECT_TRUE(opened) << error;
		return opened;
	}

	// Six seconds: long enough that damage is not where the demuxers look
	// for the headers and the length.
	std::string Longer()
	{
		std::string path = fFolder.File("longer.wav");
		WriteSine(path, kTone, 0.5, 6.0, kRate, 2);
		return path;
	}

	HostFolder fFolder;
	std::string fSource;
};

}	// namespace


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
		EXPECT_EQ(SongName(c.path, c.title, c.artist), c.name) << c.path;
	}
}


TEST_F(SoundFileTest, EveryFormatGivesTheSameToneInTheSameBarAndItsTags)
{
	struct Case {
		const char* name;
		std::vector<std::string> options;
	} cases[] = {
		{"lame.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}},
		{"aac.m4a", {"-c:a", "aac", "-b:a", "128k"}},
		{"alac.m4a", {"-c:a", "alac"}},
		{"lossless.flac", {"-c:a", "flac"}},
		{"vorbis.ogg", {"-c:a", "libvorbis"}},
		{"opus.ogg", {"-c:a", "libopus", "-b:a", "96k"}},
		{"u8.wav", {"-c:a", "pcm_u8"}},
		{"s24.wav", {"-c:a", "pcm_s24le"}},
		{"s32.wav", {"-c:a", "pcm_s32le"}},
		{"f64.wav", {"-c:a", "pcm_f64le"}},
		{"s16.aiff", {"-c:a", "pcm_s16be", "-write_id3v2", "1"}},
		{"s24.aif",
			{"-c:a", "pcm_s24be", "-metadata", "artist=", "-metadata",
				"author=Band"}},
		{"media.wma", {"-c:a", "wmav2", "-b:a", "128k"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		SoundFile sound;
		if (!MakeAndOpen(sound, c.name, c.options))
			continue;
		EXPECT_EQ(sound.Name(), "Band - Song");
		EXPECT_EQ(sound.SampleRate(), kRate);
		// Encoders pad to whole blocks of their own.
		EXPECT_NEAR(sound.CountFrames(), kRate, kRate / 20);
		std::vector<int16> stereo = ReadAll(sound);
		EXPECT_NEAR((double)stereo.size() / 2, kRate, kRate / 20);
		EXPECT_EQ(LoudestBar(stereo), kToneBar);
		// 0.5 of full scale is an RMS of 0.354 in each channel.
		EXPECT_NEAR(Rms(stereo, 0), 0.354, 0.03);
		EXPECT_NEAR(Rms(stereo, 1), 0.354, 0.03);
		EXPECT_EQ(sound.TakeProblem(), "");
	}
}


TEST_F(SoundFileTest, AnyRateAndLayoutBecomesStereo)
{
	struct Case {
		const char* name;
		std::vector<std::string> options;
		int32 rate;
		double left;
		double right;
	} cases[] = {
		// Mono is heard at its own level on both sides.
		{"mono.flac", {"-ac", "1"}, kRate, 0.354, 0.354},
		{"low.wav", {"-ar", "22050"}, 22050, 0.354, 0.354},
		{"high.flac", {"-ar", "96000"}, 96000, 0.354, 0.354},
		// Beyond what a card takes: resampled.
		{"huge.wav", {"-ar", "384000"}, 48000, 0.354, 0.354},
		{"left.wav", {"-af", "pan=stereo|c0=c0", "-ac", "2"}, kRate, 0.354, 0},
		// A tone in the front left of 5.1 stays on the left.
		{"surround.flac", {"-af", "pan=5.1|FL=c0"}, kRate, 0.1, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		SoundFile sound;
		if (!MakeAndOpen(sound, c.name, c.options))
			continue;
		EXPECT_EQ(sound.SampleRate(), c.rate);
		std::vector<int16> stereo = ReadAll(sound);
		EXPECT_NEAR((double)stereo.size() / 2, c.rate, c.rate / 50);
		if (c.left > 0.2)
			EXPECT_NEAR(Rms(stereo, 0), c.left, 0.02);
		else
			EXPECT_GT(Rms(stereo, 0), c.left);
		EXPECT_NEAR(Rms(stereo, 1), c.right, 0.02);
	}
}


TEST_F(SoundFileTest, SeekLandsOnTheFrameAsked)
{
	struct Case {
		const char* name;
		std::vector<std::string> options;
		int32 tolerance;	// in sample values
	} cases[] = {
		{"plain.wav", {}, 0},
		{"exact.flac", {"-c:a", "flac"}, 0},
		{"exact.m4a", {"-c:a", "alac"}, 0},
		{"seek.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}, 600},
		{"seek.ogg", {"-c:a", "libvorbis"}, 600},
		{"seek.opus", {"-c:a", "libopus", "-b:a", "128k"}, 1500},
		{"seek.m4a", {"-c:a", "aac"}, 600},
	};
	// A sweep, so that a landing one period off shows.
	std::string sweep = fFolder.File("sweep.wav");
	ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i",
		"aevalsrc=0.5*sin(2*PI*(200+4000*t)*t):s=48000:d=1", "-ac", "2",
		sweep}));
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		SoundFile whole;
		if (!MakeAndOpen(whole, c.name, c.options, sweep))
			continue;
		std::vector<int16> all = ReadAll(whole);
		for (int64 frame : {31123, 12345, 0, 40000}) {
			SCOPED_TRACE(frame);
			ASSERT_TRUE(whole.Seek(frame));
			std::vector<int16> after(2000 * 2);
			ASSERT_EQ(whole.Read(after.data(), 2000), 2000);
			int32 worst = 0;
			for (size_t i = 0; i < after.size(); i++)
				worst = std::max(worst,
					std::abs(after[i] - all[frame * 2 + i]));
			EXPECT_LE(worst, c.tolerance);
		}
		// Past the end: what is left after the stated length, if anything.
		ASSERT_TRUE(whole.Seek(10 * kRate));
		int16 rest[400];
		EXPECT_LE(whole.Read(rest, 200),
			std::max<int64>(0, (int64)all.size() / 2 - whole.CountFrames()));
	}
}


TEST_F(SoundFileTest, UnplayableFilesSayWhyInOneLine)
{
	std::string text = fFolder.File("notes.mp3");
	WriteFile(text, "these are not the sounds you are looking for\n");
	std::string noise = fFolder.File("noise.flac");
	std::mt19937 random(7);
	std::string bytes(65536, '\0');
	for (char& byte : bytes)
		byte = (char)random();
	WriteFile(noise, bytes);
	std::string empty = fFolder.File("empty.ogg");
	WriteFile(empty, "");
	std::string fifo = fFolder.File("pipe.wav");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	std::string picture = Make("picture.png",
		{"-f", "lavfi", "-i", "color=red:s=8x8", "-frames:v", "1", "-map",
			"1:v"});
	std::string locked = fFolder.File("locked.wav");
	WriteSine(locked, kTone, 0.5, 0.1, kRate, 2);
	chmod(locked.c_str(), 0);

	struct Case {
		std::string path;
		const char* reason;
	} cases[] = {
		{text, "not an audio file"},
		{noise, "not an audio file"},
		{picture, "not an audio file"},
		{empty, "empty file"},
		{fFolder.File("gone.mp3"), "no such file"},
		{fFolder.File("gone/deeper.mp3"), "no such file"},
		{fifo, "not a regular file"},
		{fFolder.Path(), "not a regular file"},
		{"/dev/zero", "not a regular file"},
		{locked, geteuid() == 0 ? NULL : "permission denied"},
	};
	for (const Case& c : cases) {
		if (c.reason == NULL)
			continue;
		SoundFile sound;
		std::string error;
		EXPECT_FALSE(sound.Open(c.path.c_str(), &error)) << c.path;
		EXPECT_EQ(error, c.path + ": cannot play: " + c.reason);
	}
}


TEST_F(SoundFileTest, DamageIsNamedOnceAndPlayedPast)
{
	struct Case {
		const char* name;
		std::vector<std::string> options;
	} cases[] = {
		{"hurt.mp3", {"-c:a", "libmp3lame"}},
		{"hurt.flac", {"-c:a", "flac"}},
		{"hurt.ogg", {"-c:a", "libvorbis"}},
		{"hurt.m4a", {"-c:a", "aac"}},
	};
	std::string longer = Longer();
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::string path = Make(c.name, c.options, longer);
		// Garbage over a stretch in the middle.
		std::string bytes = ReadFile(path);
		std::mt19937 random(3);
		size_t middle = bytes.size() / 2;
		for (size_t i = middle; i < middle + 600 && i < bytes.size(); i++)
			bytes[i] = (char)random();
		WriteFile(path, bytes);

		SoundFile sound;
		std::string error;
		ASSERT_TRUE(sound.Open(path.c_str(), &error)) << error;
		std::vector<int16> stereo = ReadAll(sound);
		std::string problem = sound.TakeProblem();
		EXPECT_EQ(problem.rfind(path + ": damaged at 0:0", 0), 0u) << problem;
		EXPECT_EQ(sound.TakeProblem(), "");
		// Most of the song is there, the end too, with the tone.
		EXPECT_GT(stereo.size() / 2, (size_t)kRate * 4);
		std::vector<int16> end(stereo.end() - kRate / 4 * 2, stereo.end());
		EXPECT_EQ(LoudestBar(end), kToneBar);
	}
}


TEST_F(SoundFileTest, ACutFileIsNamedAndPlaysToTheCut)
{
	// How each file shows its cut: a frame cut in two (FLAC, and WAV's
	// frames), a length in the header (the MP3 encoder's, WAV's), the last
	// frame shorter than its header says (MP2, whose frames all have one
	// size), an Ogg page cut in two or a last page that does not close the
	// stream. An odd length ends inside a frame of an even size.
	struct Case {
		const char* name;
		std::vector<std::string> options;
		int32 percent;
		bool odd;
		const char* problem;
	} cases[] = {
		{"cut.flac", {"-c:a", "flac"}, 70, false, "damaged at"},
		{"cut.mp3", {"-c:a", "libmp3lame"}, 70, false, "cut short at"},
		{"end.mp3", {"-c:a", "libmp3lame"}, 99, false, "cut short at"},
		// One byte a frame: the cut falls between two.
		{"mono.wav", {"-c:a", "pcm_u8", "-ac", "1"}, 70, false, "cut short at"},
		{"u8.wav", {"-c:a", "pcm_u8"}, 40, true, "cut short at"},
		{"s16.wav", {"-c:a", "pcm_s16le"}, 90, true, "cut short at"},
		{"rf64.wav", {"-c:a", "pcm_s16le", "-rf64", "always"}, 70, false,
			"cut short at"},
		{"cut.opus", {"-c:a", "libopus"}, 40, false, "cut short at"},
		{"cut.mp2", {"-c:a", "mp2"}, 40, true, "cut short at"},
		{"half.ogg", {"-c:a", "libvorbis"}, 50, false, "cut short at"},
		{"most.ogg", {"-c:a", "libvorbis"}, 99, false, "cut short at"},
		{"page.ogg", {"-c:a", "libvorbis"}, -1, false, "cut short at"},
	};
	std::string longer = Longer();
	{
		// Untagged, so not among the formats above: whole, it says nothing.
		SoundFile sound;
		ASSERT_TRUE(MakeAndOpen(sound, "whole.mp2", {"-c:a", "mp2"}, longer));
		EXPECT_EQ(ReadAll(sound).size(), (size_t)kRate * 6 * 2);
		EXPECT_EQ(sound.TakeProblem(), "");
	}
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::string path = Make(c.name, c.options, longer);
		std::string bytes = ReadFile(path);
		size_t keep = bytes.size() * c.percent / 100 | (c.odd ? 1 : 0);
		// Just before the last page: every page whole, the stream unclosed.
		if (c.percent < 0)
			keep = bytes.rfind("OggS");
		bytes.resize(keep);
		WriteFile(path, bytes);

		SoundFile sound;
		std::string error;
		ASSERT_TRUE(sound.Open(path.c_str(), &error)) << error;
		std::vector<int16> stereo = ReadAll(sound);
		size_t played = stereo.size() / 2;
		EXPECT_GT(played, (size_t)kRate);
		EXPECT_LT(played, (size_t)kRate * 6);
		std::string problem = sound.TakeProblem();
		if (strcmp(c.problem, "cut short at") == 0) {
			EXPECT_EQ(problem,
				path + ": cut short at " + TimeText((double)played / kRate));
		} else
			EXPECT_EQ(problem.rfind(path + ": " + c.problem + " 0:0", 0), 0u)
				<< problem;
		EXPECT_EQ(sound.TakeProblem(), "");
	}
}
