// The add-on as the host player runs it, headless: screenshots of the box at
// the pointer, the tip with the song's name, and a palette chosen in the
// settings panel that is drawn at once and comes back on the next run.

#include <gtest/gtest.h>

#include <Font.h>
#include <Point.h>

#include <png.h>
#include <WavWriter.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;


namespace {

namespace fs = std::filesystem;

const uint32 kBlack = 0xff000000;
const uint32 kYellow = 0xfff0f064;
// The test palette: magenta frame, cyan background, yellow bars.
const uint32 kFrame = 0xffff00ff;
const uint32 kBackground = 0xff00ffff;
const char* kPalette = "#ff00ff\n#00ffff\n#ffff00\n";
const BPoint kOffset(14, 23);


class Screenshot {
public:
	explicit Screenshot(const fs::path& path)
	{
		png_image image = {};
		image.version = PNG_IMAGE_VERSION;
		if (!png_image_begin_read_from_file(&image, path.c_str())) {
			ADD_FAILURE() << path << ": " << image.message;
			return;
		}
		image.format = PNG_FORMAT_BGRA;
		fWidth = image.width;
		fHeight = image.height;
		// BGRA bytes are 0xAARRGGBB words on this little-endian machine.
		fPixels.resize((size_t)fWidth * fHeight);
		if (!png_image_finish_read(&image, NULL, fPixels.data(), 0, NULL)) {
			ADD_FAILURE() << path << ": " << image.message;
			fPixels.clear();
		}
	}

	uint32 At(int32 x, int32 y) const
	{
		if (x < 0 || y < 0 || x >= fWidth || y >= fHeight || fPixels.empty())
			return 0;
		return fPixels[(size_t)y * fWidth + x];
	}

	int32 Width() const { return fWidth; }

private:
	int32 fWidth = 0;
	int32 fHeight = 0;
	std::vector<uint32> fPixels;
};


class FlitscopeEndToEndTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = (fs::temp_directory_path() / "flitscope-e2e-XXXXXX")
			.string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fRoot = pattern;

		// A folder of its own with one palette, so that the panel's menu
		// holds "Default" and that palette, in this order.
		fs::create_directories(fRoot / "add-ons" / "(GlintPalettes)");
		fs::copy_file(FLITSCOPE_ADD_ON, fRoot / "add-ons" / "Flitscope");
		std::ofstream(fRoot / "add-ons" / "(GlintPalettes)" / "Test Lime.txt")
			<< kPalette;
	}

	void TearDown() override
	{
		std::error_code ignored;
		fs::remove_all(fRoot, ignored);
	}

	void WriteSong(const std::string& name, double seconds)
	{
		const int32 rate = 44100;
		const fs::path path = fRoot / (name + ".wav");
		const size_t frames = (size_t)(seconds * rate);
		std::vector<int16> samples(frames * 2);
		for (size_t i = 0; i < frames; i++) {
			double t = (double)i / rate;
			short value = (short)(9000 * (sin(2 * M_PI * 220 * t)
				+ 0.5 * sin(2 * M_PI * 1760 * t)));
			samples[i * 2] = samples[i * 2 + 1] = value;
		}
		ASSERT_TRUE(WriteWav(path.string(), rate, 2, samples)) << path;
		fSongs.push_back(path.string());
	}

	// Plays the songs through the add-on, headless, with the script given.
	void Play(const std::string& script,
		const std::vector<std::string>& extra = {})
	{
		// Screenshot names are taken in the test's folder.
		std::string text = script;
		const std::string word = "screenshot ";
		for (size_t at = text.find(word); at != std::string::npos;
				at = text.find(word, at + word.size())) {
			text.insert(at + word.size(), fRoot.string() + "/");
		}
		const fs::path scriptPath = fRoot / "run.script";
		std::ofstream(scriptPath) << text;
		std::vector<std::string> args = {ORPHIX_BINARY, "--headless",
			"--screen", "640x400", "--settings", (fRoot / "settings").string(),
			"--add-on", (fRoot / "add-ons" / "Flitscope").string(),
			"--script", scriptPath.string()};
		for (const std::string& argument : extra)
			args.push_back(argument);
		args.insert(args.end(), fSongs.begin(), fSongs.end());
		std::vector<char*> argv;
		for (std::string& arg : args)
			argv.push_back(arg.data());
		argv.push_back(NULL);

		pid_t child;
		ASSERT_EQ(posix_spawn(&child, ORPHIX_BINARY, NULL, NULL, argv.data(),
			environ), 0);
		int status = 0;
		ASSERT_EQ(waitpid(child, &status, 0), child);
		ASSERT_TRUE(WIFEXITED(status));
		ASSERT_EQ(WEXITSTATUS(status), 0);
	}

	Screenshot Shot(const char* name) { return Screenshot(fRoot / name); }

	// Pixels covered by the open tip: the title width plus 44.
	static float TipWidth(const char* title)
	{
		float width = be_plain_font->StringWidth(title);
		return std::fmin(width, 290) + 44;
	}

	static void ExpectBox(const Screenshot& shot, BPoint pointer, uint32 frame)
	{
		const BPoint at = pointer + kOffset;
		const int32 x = (int32)at.x;
		const int32 y = (int32)at.y;
		EXPECT_EQ(shot.At(x, y), frame);
		EXPECT_EQ(shot.At(x, y + 15), frame);
		EXPECT_EQ(shot.At(x + 33, y + 15), frame);
		EXPECT_NE(shot.At(x - 1, y), frame);
		EXPECT_NE(shot.At(x, y - 1), frame);
	}

	// An open tip right of the box: outline at its right edge, background
	// inside, desktop beyond, and text on it.
	static void ExpectTip(const Screenshot& shot, BPoint pointer, float pixels,
		uint32 outline, uint32 background)
	{
		const int32 left = (int32)(pointer.x + kOffset.x);
		const int32 top = (int32)(pointer.y + kOffset.y);
		const int32 right = left + (int32)pixels - 1;
		EXPECT_EQ(shot.At(right, top + 8), outline);
		EXPECT_EQ(shot.At(right - 2, top + 8), background);
		EXPECT_NE(shot.At(right + 1, top + 8), outline);
		EXPECT_NE(shot.At(right + 1, top + 8), background);
		int text = 0;
		for (int32 y = top + 1; y < top + 15; y++) {
			for (int32 x = left + 37; x < right - 1; x++) {
				if (shot.At(x, y) != background)
					text++;
			}
		}
		EXPECT_GT(text, 20);
	}

	// Lit bars make the inside of the box more than its background.
	static bool BoxIsEmpty(const Screenshot& shot, BPoint pointer)
	{
		const BPoint at = pointer + kOffset;
		uint32 background = shot.At((int32)at.x + 1, (int32)at.y + 1);
		for (int32 y = 1; y < 15; y++) {
			for (int32 x = 1; x < 33; x++) {
				if (shot.At((int32)at.x + x, (int32)at.y + y) != background)
					return false;
			}
		}
		return true;
	}

	fs::path fRoot;
	std::vector<std::string> fSongs;
};

}	// namespace


TEST_F(FlitscopeEndToEndTest, BoxTipAndPaletteThroughThePlayer)
{
	WriteSong("First Light", 3.0);
	WriteSong("Second Song", 3.0);

	// Pulses come every 0.1 s and a resize clears the box until the next
	// buffer, so the pictures are taken between pulses.
	Play("0.0 pointer 300 200\n"
		 "0.55 screenshot start.png\n"
		 "0.6 pointer 200 120\n"
		 "0.75 screenshot moved.png\n"
		 "4.15 screenshot second.png\n"
		 // Plugins, its settings item, the palette field, the second entry.
		 "4.5 click 78 30\n"
		 "4.9 click 130 50\n"
		 "5.3 click 205 170\n"
		 "5.7 click 230 209\n"
		 // Back where the box already is, whenever the next pulse comes.
		 "5.72 pointer 205 170\n"
		 "5.75 screenshot chosen.png\n"
		 "5.9 quit\n");

	Screenshot start = Shot("start.png");
	ExpectBox(start, BPoint(300, 200), kBlack);
	ExpectTip(start, BPoint(300, 200), TipWidth("First Light"), kBlack,
		kYellow);

	Screenshot moved = Shot("moved.png");
	ExpectBox(moved, BPoint(200, 120), kBlack);
	EXPECT_NE(moved.At(314, 223), kBlack);

	Screenshot second = Shot("second.png");
	ExpectTip(second, BPoint(200, 120), TipWidth("Second Song"), kBlack,
		kYellow);

	Screenshot chosen = Shot("chosen.png");
	ExpectBox(chosen, BPoint(205, 170), kFrame);
	EXPECT_EQ(chosen.At(205 + 14 + 1, 170 + 23 + 1), kBackground);

	// The next run starts with that palette, the tip in its colours.
	fSongs.resize(1);
	Play("0.0 pointer 300 200\n"
		 "0.55 screenshot again.png\n"
		 "0.6 quit\n");
	Screenshot again = Shot("again.png");
	ExpectBox(again, BPoint(300, 200), kFrame);
	ExpectTip(again, BPoint(300, 200), TipWidth("First Light"), kFrame,
		kBackground);
}


// Stopped or at the end, the bars fall as they do in play, down to nothing;
// paused, they hold.
TEST_F(FlitscopeEndToEndTest, BarsFallToNothingWhenThePlayingEnds)
{
	WriteSong("Short", 1.0);
	struct Case {
		const char* what;
		const char* script;
	} cases[] = {
		{"at the end", ""},
		{"stopped", "0.7 key CTRL+.\n"},
	};
	for (const Case& c : cases) {
		std::string end = (fRoot / "end.png").string();
		fs::remove(end);
		Play(std::string("0.0 pointer 300 200\n0.65 screenshot playing.png\n")
				+ c.script,
			{"--screenshot", end});
		EXPECT_FALSE(BoxIsEmpty(Shot("playing.png"), BPoint(300, 200)))
			<< c.what;
		Screenshot last(end);
		ExpectBox(last, BPoint(300, 200), kBlack);
		EXPECT_TRUE(BoxIsEmpty(last, BPoint(300, 200))) << c.what;
	}

	Play("0.0 pointer 300 200\n0.6 key SPACE\n1.5 screenshot paused.png\n"
		 "1.6 quit\n");
	EXPECT_FALSE(BoxIsEmpty(Shot("paused.png"), BPoint(300, 200)));
}
