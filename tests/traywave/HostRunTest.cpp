// The add-on inside the real player, headless: screenshots of scripted runs.

#include <SupportDefs.h>

#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;


namespace {

const uint32 kTestColour = 0xff01fe03;	// the one colour of the test palette
const uint32 kGrey = 0xff9e9e9e;		// a one-colour palette's background
const uint32 kBlack = 0xff000000;

struct Image {
	int32 width = 0;
	int32 height = 0;
	std::vector<uint32> pixels;

	uint32 At(int32 x, int32 y) const { return pixels[y * width + x]; }
};

struct Box {
	int32 left = -1;
	int32 top = -1;

	bool Found() const { return left >= 0; }
	int32 CenterX() const { return left + 17; }
	int32 CenterY() const { return top + 8; }
};


bool
ReadPng(const std::string& path, Image* image)
{
	png_image png = {};
	png.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&png, path.c_str()))
		return false;
	png.format = PNG_FORMAT_BGRA;
	image->width = png.width;
	image->height = png.height;
	image->pixels.resize(png.width * png.height);
	// BGRA bytes are 0xAARRGGBB words on this little-endian machine.
	bool done = png_image_finish_read(&png, NULL, image->pixels.data(), 0,
		NULL);
	png_image_free(&png);
	return done;
}


// The 34x16 box: a one-pixel ring of the frame colour.
Box
FindBox(const Image& image, uint32 frame, int32 top, int32 bottom)
{
	for (int32 y = top; y + 15 <= bottom && y + 15 < image.height; y++) {
		for (int32 x = 0; x + 33 < image.width; x++) {
			bool ring = true;
			for (int32 i = 0; i < 34 && ring; i++)
				ring = image.At(x + i, y) == frame
					&& image.At(x + i, y + 15) == frame;
			for (int32 j = 0; j < 16 && ring; j++)
				ring = image.At(x, y + j) == frame
					&& image.At(x + 33, y + j) == frame;
			if (ring)
				return Box{x, y};
		}
	}
	return Box{};
}


// The bottom row of the first run of this colour down column x.
int32
StripBottom(const Image& image, int32 x, uint32 colour, int32 fromY)
{
	int32 bottom = -1;
	for (int32 y = fromY; y < image.height; y++) {
		if (image.At(x, y) == colour)
			bottom = y;
		else if (bottom >= 0)
			break;
	}
	return bottom;
}


bool
SameRegion(const Image& a, const Image& b, int32 left, int32 top, int32 right,
	int32 bottom)
{
	for (int32 y = top; y <= bottom; y++) {
		for (int32 x = left; x <= right; x++) {
			if (a.At(x, y) != b.At(x, y))
				return false;
		}
	}
	return true;
}


class HostRunTest : public testing::Test {
protected:
	void SetUp() override
	{
		char folder[] = "/tmp/traywave-host-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		fFolder = folder;
		// The add-on reads the palette folder beside its own file.
		std::filesystem::create_directories(fFolder + "/add-ons/(GlintPalettes)");
		std::filesystem::copy_file(TRAYWAVE_ADDON, AddOn());
		std::ofstream(fFolder + "/add-ons/(GlintPalettes)/Test.txt") << "#01fe03\n";
	}

	void TearDown() override
	{
		std::error_code ignored;
		std::filesystem::remove_all(fFolder, ignored);
	}

	std::string AddOn() const { return fFolder + "/add-ons/Traywave"; }
	std::string Shot(const char* name) const { return fFolder + "/" + name + ".png"; }

	// Runs the player over a script; the settings folder persists across
	// runs of one test. Returns the exit status.
	int Run(const std::string& script)
	{
		std::string scriptPath = fFolder + "/run.script";
		std::ofstream(scriptPath) << script;
		std::string settings = fFolder + "/settings";
		std::string errors = fFolder + "/stderr.txt";
		std::vector<std::string> args = {ORPHIX_PLAYER, "--headless",
			"--add-on", AddOn(), "--settings", settings, "--script", scriptPath};
		std::vector<char*> argv;
		for (std::string& arg : args)
			argv.push_back(arg.data());
		argv.push_back(NULL);

		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(),
			O_WRONLY | O_CREAT | O_TRUNC, 0644);
		pid_t child;
		int spawned = posix_spawn(&child, argv[0], &actions, NULL, argv.data(),
			environ);
		posix_spawn_file_actions_destroy(&actions);
		if (spawned != 0)
			return -1;
		int status = 0;
		waitpid(child, &status, 0);

		std::stringstream text;
		text << std::ifstream(errors).rdbuf();
		fErrors = text.str();
		return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}

	Image Read(const char* name)
	{
		Image image;
		EXPECT_TRUE(ReadPng(Shot(name), &image)) << Shot(name);
		return image;
	}

	std::string fFolder;
	std::string fErrors;
};

}	// namespace


TEST_F(HostRunTest, ChooseRememberAndQuit)
{
	// Where the item sits: the default palette's black box in the menu bar.
	ASSERT_EQ(Run("0.3 screenshot " + Shot("start") + "\n0.35 quit\n"), 0)
		<< fErrors;
	Image start = Read("start");
	Box box = FindBox(start, kBlack, 0, 60);
	ASSERT_TRUE(box.Found()) << "no box in the menu bar";
	EXPECT_EQ(fErrors.find("Traywave"), std::string::npos) << fErrors;

	// Where the submenu's rows are: the swatch strips along their bottoms.
	std::filesystem::remove_all(fFolder + "/settings");
	std::ostringstream open;
	open << "0.3 click " << box.CenterX() << " " << box.CenterY() << "\n"
		 << "0.4 screenshot " << Shot("open") << "\n0.45 quit\n";
	ASSERT_EQ(Run(open.str()), 0) << fErrors;
	Image menu = Read("open");
	int32 testBottom = StripBottom(menu, box.left + 2, kTestColour,
		box.top + 16);
	ASSERT_GT(testBottom, box.top + 16)
		<< "no swatch strip of the test palette";
	int32 stripRight = box.left + 2;
	while (stripRight + 1 < menu.width
		&& menu.At(stripRight + 1, testBottom) == kTestColour)
		stripRight++;
	// The built-in palette's last swatch, at the right end, is pure green.
	int32 defaultBottom = StripBottom(menu, stripRight - 1, 0xff00ff00,
		box.top + 16);
	ASSERT_GT(testBottom, defaultBottom);
	ASSERT_GT(defaultBottom, box.top + 16);
	int32 rowHeight = testBottom - defaultBottom;
	int32 testRow = testBottom - rowHeight / 2;
	int32 quitRow = box.top + 16 + 2 + rowHeight / 2;

	// Picking "Test" draws with it at the next buffers.
	std::filesystem::remove_all(fFolder + "/settings");
	std::ostringstream pick;
	pick << "0.3 click " << box.CenterX() << " " << box.CenterY() << "\n"
		 << "0.4 click " << box.CenterX() << " " << testRow << "\n"
		 << "0.5 screenshot " << Shot("picked") << "\n0.55 quit\n";
	ASSERT_EQ(Run(pick.str()), 0) << fErrors;
	Image picked = Read("picked");
	Box pickedBox = FindBox(picked, kTestColour, 0, 60);
	ASSERT_TRUE(pickedBox.Found()) << "the chosen palette is not drawn";
	EXPECT_EQ(pickedBox.left, box.left);
	EXPECT_EQ(pickedBox.top, box.top);
	EXPECT_EQ(picked.At(box.left + 1 + 5, box.top + 1), kGrey);

	// The next run starts with it.
	ASSERT_EQ(Run("0.3 screenshot " + Shot("again") + "\n0.35 quit\n"), 0)
		<< fErrors;
	Box againBox = FindBox(Read("again"), kTestColour, 0, 60);
	EXPECT_EQ(againBox.left, box.left);
	EXPECT_EQ(againBox.top, box.top);

	// "Quit Plugin": the picture freezes, the next repaint of the bar leaves
	// the item blank, and the song goes on.
	std::ostringstream quit;
	quit << "0.3 click " << box.CenterX() << " " << box.CenterY() << "\n"
		 << "0.4 click " << box.CenterX() << " " << quitRow << "\n"
		 << "0.6 screenshot " << Shot("stopped") << "\n"
		 << "1.1 screenshot " << Shot("frozen") << "\n"
		 << "1.2 click " << box.CenterX() << " " << box.CenterY() << "\n"
		 << "1.3 click 600 380\n"
		 << "2.4 screenshot " << Shot("blank") << "\n2.45 quit\n";
	ASSERT_EQ(Run(quit.str()), 0) << fErrors;
	Image stopped = Read("stopped");
	Image frozen = Read("frozen");
	Image blank = Read("blank");
	EXPECT_TRUE(SameRegion(stopped, frozen, box.left, box.top, box.left + 33,
		box.top + 15))
		<< "the box was drawn after the stop";
	for (int32 y = box.top; y <= box.top + 15; y++) {
		for (int32 x = box.left; x <= box.left + 33; x++) {
			ASSERT_NE(blank.At(x, y), kTestColour) << x << "," << y;
			ASSERT_NE(blank.At(x, y), kGrey) << x << "," << y;
		}
	}
	// The main window below the bar shows the song's progress.
	EXPECT_FALSE(SameRegion(stopped, blank, 20, 45, 379, 99))
		<< "the player stopped with the add-on";
	EXPECT_EQ(fErrors.find("Traywave"), std::string::npos) << fErrors;
}
