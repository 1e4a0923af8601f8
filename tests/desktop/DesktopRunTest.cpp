// The built player on a real X server: real windows, the real pointer
// moved with xdotool, and pictures read back from the server.

#include "CommandOutput.h"
#include "HostRun.h"
#include "PlayerEnvironment.h"
#include "Polling.h"
#include "PrivateBus.h"
#include "ReadFile.h"
#include "session/SessionBus.h"
#include "SoundServer.h"
#include "Spawn.h"
#include "XScreen.h"

#include <Font.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <memory>
#include <mutex>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>


namespace {

const char* const kBoxTitle = "Flitscope :-)";
// "Orphix", or the song playing and " — Orphix".
const char* const kMainTitle = "*Orphix";
// Where the floating box sits from the pointer.
const int32 kBoxOffsetX = 14;
const int32 kBoxOffsetY = 23;
const int32 kBoxWidth = 34;
const int32 kBoxHeight = 16;
// The menu-bar box in the main window, and rows of its menu.
const int32 kBarBoxX = 140;
const int32 kBarBoxY = 2;
const int32 kMenuRowHeight = 17;
const int32 kFirstPaletteRow = 43;	// "Default", from the menu's top
const int32 kFileX = 14;
const int32 kMenuFirstRowY = 10;	// the middle of a menu's first row
// The middle of a menu's last row ("Quit" in File), above its bottom.
const int32 kMenuLastRowFromBottom = 10;

struct Rect {
	int32 x, y, width, height;
	bool Contains(int32 px, int32 py) const
	{
		return px >= x && px < x + width && py >= y && py < y + height;
	}
};

pid_t
spawn(const std::vector<std::string>& args, const std::string& display,
	const std::string& logPath,
	const std::vector<std::string>& extraEnvironment = {})
{
	std::map<std::string, std::string> changes = player_environment(
		LSAN_SUPPRESSIONS);
	changes["DISPLAY"] = display;
	changes["DBUS_SESSION_BUS_ADDRESS"] = "";
	for (const std::string& entry : extraEnvironment) {
		size_t equals = entry.find('=');
		changes[entry.substr(0, equals)] = equals == std::string::npos
			? ""
			: entry.substr(equals + 1);
	}
	return Spawn(args, changes, logPath, logPath);
}


std::set<uint32>
minus(const std::set<uint32>& a, const std::set<uint32>& b)
{
	std::set<uint32> result;
	for (uint32 value : a) {
		if (b.count(value) == 0)
			result.insert(value);
	}
	return result;
}


class DesktopRun : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!XScreen::HaveXvfb())
			GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
		ASSERT_EQ(access("/usr/bin/xdotool", X_OK), 0)
			<< "xdotool is not installed (Debian package xdotool)";
		std::string error;
		ASSERT_TRUE(fScreen.Start(1024, 768, &error)) << error;
		ASSERT_TRUE(fScreen.Capture(&fEmpty));
		char folder[] = "/tmp/orphix-desktop-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		fFolder = folder;
		fSettings = fFolder + "/settings";
		fLog = fFolder + "/orphix.log";
	}

	void TearDown() override
	{
		StopPlayer();
		for (auto it = fPointers.rbegin(); it != fPointers.rend(); ++it) {
			kill(*it, SIGTERM);
			waitpid(*it, NULL, 0);
		}
		fPointers.clear();
		fScreen.Stop();
		if (!fFolder.empty())
			system(("rm -rf '" + fFolder + "'").c_str());
	}

	// scale: how many screen pixels each pixel of the player's windows
	// takes, as the test expects it.
	void StartPlayer(int32 scale = 1, const std::vector<std::string>& options = {},
		const std::vector<std::string>& environment = {})
	{
		fScale = scale;
		std::vector<std::string> args = {ORPHIX_PROGRAM, "--mute", "--settings",
			fSettings, "--seconds", "120"};
		args.insert(args.end(), options.begin(), options.end());
		fPlayer = spawn(args, fScreen.Name(), fLog, environment);
		ASSERT_GT(fPlayer, 0) << ORPHIX_PROGRAM << ": cannot start";
		ASSERT_TRUE(wait_for([&] { return Window(kMainTitle, &fMain)
				&& Window(kBoxTitle, NULL); }, 15000))
			<< "no windows on " << fScreen.Name() << "; log:\n" << Log();
		// The bar's box comes with its add-on, after the window.
		ASSERT_TRUE(wait_for([&] {
			std::vector<uint32> pixels;
			if (!fScreen.Capture(&pixels))
				return false;
			Rect box = BarBox();
			uint32 bar = pixels[(size_t)(box.y + box.height / 2) * fScreen.Width()
				+ fMain.x + fMain.width - 10];
			for (int32 y = box.y; y < box.y + box.height; y++) {
				for (int32 x = box.x; x < box.x + box.width; x++) {
					if (pixels[(size_t)y * fScreen.Width() + x] != bar)
						return true;
				}
			}
			return false;
		}, 15000)) << "no box in the menu bar; log:\n" << Log();
	}

	// The exit status once it ended by itself (or -1).
	int WaitPlayer(int milliseconds)
	{
		if (fPlayer <= 0)
			return -1;
		int status = reap(fPlayer, milliseconds);
		fPlayer = -1;
		return status;
	}

	void StopPlayer()
	{
		if (fPlayer > 0) {
			kill(fPlayer, SIGKILL);
			waitpid(fPlayer, NULL, 0);
			fPlayer = -1;
		}
	}

	std::string Log() const { return ReadFile(fLog); }

	bool Window(const char* title, Rect* frame)
	{
		Rect found;
		if (!fScreen.FindWindow(title, &found.x, &found.y, &found.width,
				&found.height))
			return false;
		if (frame != NULL)
			*frame = found;
		return true;
	}

	// xdotool keeps the pointer where it put it only while it runs, so
	// each one stays until the test ends. Each tells by a file that its
	// actions are done, so that the next cannot overtake it.
	void Xdotool(std::vector<std::string> args)
	{
		std::string done = fFolder + "/xdotool-"
			+ std::to_string(fPointers.size());
		args.insert(args.begin(), "xdotool");
		args.insert(args.end(), {"exec", "--sync", "sh", "-c",
			"touch \"$0\"; while kill -0 $PPID 2>/dev/null; do sleep 0.2; done",
			done});
		pid_t pid = spawn(args, fScreen.Name(), "/dev/null");
		ASSERT_GT(pid, 0);
		fPointers.push_back(pid);
		ASSERT_TRUE(wait_for([&] { return access(done.c_str(), F_OK) == 0; },
			15000)) << "xdotool did not carry out:" << testing::PrintToString(args);
	}

	void MovePointer(int32 x, int32 y)
	{
		Xdotool({"mousemove", std::to_string(x), std::to_string(y)});
	}

	void Click(int32 x, int32 y)
	{
		Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
	}

	// No window manager gives the main window the focus: the test does,
	// the pointer resting inside it.
	void FocusMain()
	{
		MovePointer(fMain.x + fMain.width / 2, fMain.y + fMain.height - 15);
		ASSERT_EQ(system(("DISPLAY=" + fScreen.Name() + " xdotool search --name "
			"'Orphix$' windowfocus --sync").c_str()), 0);
	}

	// The player run with these arguments, its main window up and focused.
	void StartFocused(const std::vector<std::string>& args,
		const std::vector<std::string>& environment)
	{
		fPlayer = spawn(args, fScreen.Name(), fLog, environment);
		ASSERT_GT(fPlayer, 0);
		ASSERT_TRUE(wait_for([&] { return Window(kMainTitle, &fMain); }, 15000))
			<< Log();
		ASSERT_NO_FATAL_FAILURE(FocusMain());
	}

	// Keys as xdotool names them, a space between two.
	void Key(const std::string& keys)
	{
		ASSERT_EQ(system(("DISPLAY=" + fScreen.Name() + " xdotool key "
			+ keys).c_str()), 0);
	}

	// The colours inside the area, over a few pictures (bars move).
	std::set<uint32> Colours(const Rect& area)
	{
		std::set<uint32> colours;
		for (int round = 0; round < 5; round++) {
			std::vector<uint32> pixels;
			if (!fScreen.Capture(&pixels))
				break;
			for (int32 y = area.y; y < area.y + area.height; y++) {
				for (int32 x = area.x; x < area.x + area.width; x++)
					colours.insert(pixels[(size_t)y * fScreen.Width() + x]);
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(150));
		}
		return colours;
	}

	Rect BarBox() const
	{
		return Rect{fMain.x + kBarBoxX * fScale, fMain.y + kBarBoxY * fScale,
			kBoxWidth * fScale, kBoxHeight * fScale};
	}

	// Opens the menu-bar box's menu and picks the palette after "Default".
	void ChoosePalette()
	{
		Rect box = BarBox();
		Click(box.x + box.width / 2, box.y + box.height / 2);
		Rect menu;
		ASSERT_TRUE(wait_for([&] { return Window("Palettes", &menu); }))
			<< "the menu did not open; log:\n" << Log();
		int32 rowY = menu.y + (kFirstPaletteRow + kMenuRowHeight
			+ kMenuRowHeight / 2) * fScale;
		MovePointer(menu.x + 40 * fScale, rowY);
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		Click(menu.x + 40 * fScale, rowY);
		ASSERT_TRUE(wait_for([&] { return !Window("Palettes", NULL); }))
			<< "the menu stayed open after the choice";
	}

	// ChoosePalette, then true once the bar's box shows other colours
	// than those it had (*before).
	bool ChoosePaletteSeen(std::set<uint32>* before)
	{
		*before = Colours(BarBox());
		ChoosePalette();
		if (HasFatalFailure())
			return false;
		return wait_for([&] {
			return minus(Colours(BarBox()), *before).size() >= 2;
		});
	}

	XScreen fScreen;
	std::vector<uint32> fEmpty;
	std::string fFolder;
	std::string fSettings;
	std::string fLog;
	pid_t fPlayer = -1;
	int32 fScale = 1;
	Rect fMain{};
	std::vector<pid_t> fPointers;
};

std::vector<std::string>
shipped_palettes()
{
	std::vector<std::string> names;
	DIR* folder = opendir(PALETTE_DIR);
	if (folder == NULL)
		return names;
	while (dirent* entry = readdir(folder)) {
		std::string name = entry->d_name;
		if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
			names.push_back(name.substr(0, name.size() - 4));
	}
	closedir(folder);
	return names;
}

}	// namespace


TEST_F(DesktopRun, BoxFollowsThePointerAnywhereOnTheScreen)
{
	StartPlayer();
	const int32 points[][2] = {{600, 500}, {300, 420}, {900, 120}, {700, 640}};
	for (const auto& point : points) {
		MovePointer(point[0], point[1]);
		int32 left = point[0] + kBoxOffsetX;
		int32 top = point[1] + kBoxOffsetY;
		Rect box{};
		EXPECT_TRUE(wait_for([&] {
			return Window(kBoxTitle, &box) && box.x == left && box.y == top;
		})) << "pointer "
			<< point[0] << "," << point[1] << ": box at " << box.x << ","
			<< box.y;

		// On the picture: the box is there, and nothing is drawn off the
		// windows (no stale copy where the box was before). The song's
		// title may widen the box meanwhile.
		int32 strays = 0;
		bool drawn = false;
		EXPECT_TRUE(wait_for([&] {
			std::vector<uint32> pixels;
			Rect seen;
			if (!fScreen.Capture(&pixels) || !Window(kBoxTitle, &seen)
				|| seen.x != left || seen.y != top)
				return false;
			strays = 0;
			drawn = false;
			for (int32 y = 0; y < fScreen.Height(); y++) {
				for (int32 x = 0; x < fScreen.Width(); x++) {
					size_t at = (size_t)y * fScreen.Width() + x;
					if (pixels[at] == fEmpty[at])
						continue;
					if (seen.Contains(x, y))
						drawn = true;
					else if (!fMain.Contains(x, y))
						strays++;
				}
			}
			return drawn && strays == 0;
		})) << "pointer "
			<< point[0] << "," << point[1] << ": "
			<< (drawn ? "" : "nothing drawn in the box; ") << strays
			<< " pixels drawn outside the windows";
	}

	// Once the title has gone, the box alone.
	Rect box{};
	EXPECT_TRUE(wait_for(
		[&] {
			return Window(kBoxTitle, &box) && box.width == kBoxWidth
				&& box.height == kBoxHeight;
		},
		20000))
		<< "the box stays " << box.width << "x" << box.height;
}


TEST_F(DesktopRun, PaletteChosenInTheBarChangesColoursAndFileQuitKeepsIt)
{
	StartPlayer();
	MovePointer(600, 500);
	std::set<uint32> before;
	ASSERT_TRUE(ChoosePaletteSeen(&before))
		<< "the box kept its colours; log:\n"
		<< Log();

	// File, Quit: the player ends by itself and keeps the choice.
	Click(fMain.x + kFileX, fMain.y + 10);
	ASSERT_TRUE(wait_for([&] { return Window("File", NULL); }))
		<< "the File menu did not open";
	Rect file;
	ASSERT_TRUE(Window("File", &file));
	int32 quitY = file.y + file.height - kMenuLastRowFromBottom;
	MovePointer(file.x + 20, quitY);
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	Click(file.x + 20, quitY);
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();

	std::string stored = ReadFile(fSettings + "/Traywave.msg");
	std::string chosen;
	for (const std::string& name : shipped_palettes()) {
		if (stored.find(name) != std::string::npos)
			chosen = name;
	}
	EXPECT_FALSE(chosen.empty()) << "no palette stored for the bar's box";

	// The next run starts with it.
	StartPlayer();
	MovePointer(600, 500);
	std::set<uint32> again;
	EXPECT_TRUE(wait_for([&] {
		again = Colours(BarBox());
		return minus(again, before).size() >= 2;
	})) << "the stored palette \""
		<< chosen << "\" was not restored";
}


TEST_F(DesktopRun, TerminationSignalStoresTheSettings)
{
	StartPlayer();
	MovePointer(600, 500);
	ChoosePalette();
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	ASSERT_EQ(kill(fPlayer, SIGTERM), 0);
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
	EXPECT_EQ(access((fSettings + "/Flitscope.msg").c_str(), R_OK), 0);
	std::string stored = ReadFile(fSettings + "/Traywave.msg");
	EXPECT_EQ(stored.find("Default"), std::string::npos)
		<< "the choice made before the signal was lost";
	EXPECT_NE(stored.find("Palette"), std::string::npos);
}


// With sound, playback keeps the card's pace; without a card it is one
// warning and the run goes on at the wall clock's.
TEST_F(DesktopRun, SoundPacesPlaybackAndNoCardIsOneWarning)
{
	struct Case {
		const char* driver;
		int warnings;
	};
	const Case cases[] = {{"dummy", 0}, {"no-such-driver", 1}};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.driver);
		unlink(fLog.c_str());
		auto start = std::chrono::steady_clock::now();
		fPlayer = spawn({ORPHIX_PROGRAM, "--settings", fSettings, "--seconds",
							"3"},
			fScreen.Name(), fLog,
			{std::string("SDL_AUDIODRIVER=") + test.driver});
		ASSERT_GT(fPlayer, 0);
		EXPECT_EQ(WaitPlayer(30000), 0) << Log();
		double elapsed = std::chrono::duration<double>(
			std::chrono::steady_clock::now() - start)
							 .count();
		EXPECT_GT(elapsed, 2.7) << "3 s of sound played in " << elapsed << " s";

		std::istringstream lines(Log());
		std::string line;
		int warnings = 0;
		int others = 0;
		while (std::getline(lines, line)) {
			if (line.find("warning: no sound") != std::string::npos)
				warnings++;
			// The test gives it no session bus, and is told so.
			else if (!line.empty()
				&& line.find("warning: no session bus") == std::string::npos)
				others++;
		}
		EXPECT_EQ(warnings, test.warnings) << Log();
		EXPECT_EQ(others, 0) << Log();
	}
}


// On a sound card a song starts for the add-ons when it is heard: every
// frame of the song before goes first, an empty song included.
TEST_F(DesktopRun, FileChangeComesWithTheFirstHeardBufferOfItsSong)
{
	const int32 kRate = 22050;
	const double kSeconds = 0.6;
	std::vector<std::string> files;
	for (const char* name : {"one", "empty", "two"}) {
		files.push_back(fFolder + "/" + name + ".wav");
		WriteSine(files.back(), 440, 0.3,
			std::string(name) == "empty" ? 0 : kSeconds, kRate, 1);
	}
	std::string probeLog = fFolder + "/probe.log";
	std::vector<std::string> args = {ORPHIX_PROGRAM, "--settings", fSettings,
		"--add-on", PROBE_ADD_ON};
	args.insert(args.end(), files.begin(), files.end());
	fPlayer = spawn(args, fScreen.Name(), fLog,
		{"SDL_AUDIODRIVER=dummy", "HOST_PROBE_LOG=" + probeLog});
	ASSERT_GT(fPlayer, 0);

	// The frames delivered before each FileChange.
	const int64 kSong = (int64)(kSeconds * kRate);
	std::vector<std::pair<std::string, int64>> changes;
	int64 frames = 0;
	auto readLog = [&] {
		changes.clear();
		frames = 0;
		std::istringstream lines(ReadFile(probeLog));
		std::string line;
		while (std::getline(lines, line)) {
			if (line.rfind("filechange ", 0) == 0)
				changes.emplace_back(line.substr(11, line.find('|') - 11),
					frames);
			// Not the silence the bars fall in at the end.
			else if (line.rfind("filter ", 0) == 0
				&& line.find(" silent :") == std::string::npos)
				frames += std::stoll(line.substr(7));
		}
		return frames >= 2 * kSong;
	};
	// The window stays open, stopped, at the end of the playlist.
	EXPECT_TRUE(wait_for(readLog, 20000)) << Log();
	kill(fPlayer, SIGTERM);
	ASSERT_EQ(WaitPlayer(10000), 0) << Log();
	readLog();
	std::vector<std::pair<std::string, int64>> expected = {{"one", 0},
		{"empty", kSong}, {"two", kSong}};
	EXPECT_EQ(changes, expected) << ReadFile(probeLog).substr(0, 2000);
	EXPECT_EQ(frames, 2 * kSong);
}


// A menu taller than the screen ends at its edge, and the wheel scrolls it
// through SDL's events.
TEST_F(DesktopRun, TallMenuEndsAtTheScreenAndTheWheelScrollsIt)
{
	std::string addOns = fFolder + "/add-ons";
	std::string palettes = addOns + "/(GlintPalettes)";
	ASSERT_EQ(system(("mkdir -p '" + palettes
				  + "' && cp " FLITSCOPE_ADD_ON " " TRAYWAVE_ADD_ON " '"
				  + addOns + "'")
						 .c_str()),
		0);
	for (int i = 0; i < 100; i++) {
		std::ofstream(palettes + "/P" + std::to_string(i) + ".txt")
			<< "#102030\n#405060\n";
	}
	StartPlayer(1,
		{"--add-on", addOns + "/Flitscope", "--add-on", addOns + "/Traywave"});
	MovePointer(600, 500);
	Rect box = BarBox();
	Click(box.x + box.width / 2, box.y + box.height / 2);
	Rect menu;
	ASSERT_TRUE(wait_for([&] { return Window("Palettes", &menu); }))
		<< "the menu did not open; log:\n"
		<< Log();
	EXPECT_EQ(menu.y + menu.height, fScreen.Height());
	EXPECT_LT(menu.height, 100 * kMenuRowHeight);

	// The pointer rests in the middle, away from the arrow strips; the
	// menu's upper quarter, away from the item it highlights, is compared.
	MovePointer(menu.x + 40, menu.y + menu.height / 2);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	auto picture = [&]() {
		std::vector<uint32> pixels, area;
		if (fScreen.Capture(&pixels)) {
			for (int32 y = menu.y; y < menu.y + menu.height / 4; y++) {
				area.insert(area.end(),
					pixels.begin() + (size_t)y * fScreen.Width() + menu.x,
					pixels.begin() + (size_t)y * fScreen.Width() + menu.x
						+ menu.width);
			}
		}
		return area;
	};
	std::vector<uint32> top = picture();
	Xdotool({"click", "--repeat", "3", "5"});
	EXPECT_TRUE(wait_for([&] { return picture() != top; }))
		<< "the wheel did not scroll the menu; log:\n"
		<< Log();
	Xdotool({"click", "--repeat", "10", "4"});
	EXPECT_TRUE(wait_for([&] { return picture() == top; }))
		<< "the wheel did not scroll the menu back to its top; log:\n"
		<< Log();
}


// On a dense screen every pixel of the windows is a block of screen
// pixels; the box keeps its place from the pointer in the windows' units,
// and clicks land where they are seen.
TEST_F(DesktopRun, ScaledWindowsShowBlocksAndTakeClicksWhereSeen)
{
	const int32 kScale = 2;
	StartPlayer(kScale, {"--scale", "2"});
	EXPECT_EQ(fMain.width, 360 * kScale);
	EXPECT_EQ(fMain.height, 124 * kScale);

	MovePointer(600, 500);
	const int32 left = 600 + kBoxOffsetX * kScale;
	const int32 top = 500 + kBoxOffsetY * kScale;
	Rect box{};
	// Once the song's title has gone, the box alone.
	ASSERT_TRUE(wait_for(
		[&] {
			return Window(kBoxTitle, &box) && box.x == left && box.y == top
				&& box.width == kBoxWidth * kScale
				&& box.height == kBoxHeight * kScale;
		},
		20000))
		<< "box at " << box.x << "," << box.y << ", " << box.width << "x"
		<< box.height;

	std::vector<uint32> pixels;
	std::set<uint32> colours;
	int32 split = 0;
	ASSERT_TRUE(wait_for([&] {
		if (!fScreen.Capture(&pixels))
			return false;
		colours.clear();
		split = 0;
		for (int32 y = box.y; y < box.y + box.height; y += kScale) {
			for (int32 x = box.x; x < box.x + box.width; x += kScale) {
				uint32 corner = pixels[(size_t)y * fScreen.Width() + x];
				colours.insert(corner);
				for (int32 dy = 0; dy < kScale; dy++) {
					for (int32 dx = 0; dx < kScale; dx++) {
						split +=
							pixels[(size_t)(y + dy) * fScreen.Width() + x + dx]
							!= corner;
					}
				}
			}
		}
		// Frame, background and bars.
		return colours.size() >= 3;
	})) << "the box shows "
		<< colours.size() << " colours";
	EXPECT_EQ(split, 0) << "pixels of the box not shown as whole blocks";

	std::set<uint32> before;
	EXPECT_TRUE(ChoosePaletteSeen(&before))
		<< "the click on the menu did not choose the palette; log:\n"
		<< Log();
}


// Without --scale the desktop's own: GDK_SCALE, QT_SCALE_FACTOR, or the
// server's Xft.dpi resource.
TEST_F(DesktopRun, ScaleFollowsTheDesktop)
{
	struct Case {
		const char* resources;
		std::vector<std::string> environment;
		std::vector<std::string> options;
		int32 scale;
	} cases[] = {
		{"Xft.dpi:\t192\n", {}, {}, 2},
		{"Xft.dpi:\t192\n", {"GDK_SCALE=1"}, {}, 1},
		{"", {"QT_SCALE_FACTOR=1.6"}, {}, 2},
		{"", {"GDK_SCALE=2"}, {"--scale", "1"}, 1},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(testing::Message()
			<< test.resources << " " << testing::PrintToString(test.environment)
			<< testing::PrintToString(test.options));
		ASSERT_TRUE(fScreen.SetResources(test.resources));
		StartPlayer(test.scale, test.options, test.environment);
		EXPECT_EQ(fMain.width, 360 * test.scale);
		EXPECT_EQ(fMain.height, 124 * test.scale);
		StopPlayer();
	}
}


namespace {

// What the probe add-on got so far: its FileChange names in order, how
// many buffers, and the last buffer's first left sample (the frame / 8 of
// a ramp) and right sample (the song's tag).
struct ProbeSeen {
	std::vector<std::string> changes;
	int32 buffers = 0;
	int32 lastFirst = -1;
	int32 lastTag = -1;
	bool destroyed = false;
};

ProbeSeen
read_probe(const std::string& path)
{
	ProbeSeen seen;
	std::istringstream lines(ReadFile(path));
	std::string line;
	while (std::getline(lines, line)) {
		if (line.rfind("filechange ", 0) == 0)
			seen.changes.push_back(line.substr(11, line.find('|') - 11));
		else if (line.rfind("filter ", 0) == 0) {
			seen.buffers++;
			std::istringstream words(line.substr(7));
			int32 count, last;
			std::string at;
			words >> count >> at >> seen.lastFirst >> last >> seen.lastTag;
		} else if (line == "destroy")
			seen.destroyed = true;
	}
	return seen;
}


// Once the buffers on their way are in, no more come: the count stays
// for 0.4 s. It is left in held.
bool
wait_held(const std::string& probeLog, int32* held)
{
	return wait_for([&] {
		int32 before = read_probe(probeLog).buffers;
		std::this_thread::sleep_for(std::chrono::milliseconds(400));
		*held = read_probe(probeLog).buffers;
		return *held == before;
	});
}

}	// namespace


// The keys of the main window: plain ones and the menu's shortcuts, typed
// on the X server as a user types them.
TEST_F(DesktopRun, KeysPauseSkipSeekAndQuit)
{
	WriteRamp(fFolder + "/a.wav", 20, 8000, 1);
	WriteRamp(fFolder + "/b.wav", 20, 8000, 2);
	std::string probeLog = fFolder + "/probe.log";
	ASSERT_NO_FATAL_FAILURE(
		StartFocused({ORPHIX_PROGRAM, "--mute", "--settings", fSettings,
						 "--add-on", PROBE_ADD_ON, "--buffer", "800",
						 fFolder + "/a.wav", fFolder + "/b.wav"},
			{"HOST_PROBE_LOG=" + probeLog}));
	ASSERT_TRUE(wait_for([&] { return read_probe(probeLog).buffers > 3; }))
		<< Log();

	Key("space");
	// Paused: once the last buffer is in, no more come.
	int32 held = -1;
	EXPECT_TRUE(wait_held(probeLog, &held)) << "delivery went on while paused";
	Key("space");
	EXPECT_TRUE(wait_for([&] { return read_probe(probeLog).buffers > held; }))
		<< "delivery did not come back";

	Key("ctrl+Right");
	EXPECT_TRUE(wait_for([&] {
		return read_probe(probeLog).changes
			== std::vector<std::string>({"a", "b"});
	})) << "Ctrl+Right did not go to the next song";
	Key("p");
	EXPECT_TRUE(wait_for([&] {
		return read_probe(probeLog).changes
			== std::vector<std::string>({"a", "b", "a"});
	})) << "P early in a song did not go to the one before";

	// Right: 5 s on, so the buffers jump ahead by 5000 at least.
	ASSERT_TRUE(wait_for([&] { return read_probe(probeLog).lastTag == 1; }));
	int32 before = read_probe(probeLog).lastFirst;
	Key("Right");
	EXPECT_TRUE(wait_for([&] {
		return read_probe(probeLog).lastFirst >= before + 5000;
	})) << "Right did not seek";

	// Stop holds delivery; Play starts the song again from its start.
	Key("ctrl+period");
	EXPECT_TRUE(wait_held(probeLog, &held)) << "delivery went on when stopped";
	Key("space");
	EXPECT_TRUE(wait_for([&] {
		ProbeSeen seen = read_probe(probeLog);
		return seen.changes.size() == 4 && seen.changes.back() == "a"
			&& seen.buffers > held && seen.lastFirst < 1000;
	})) << "Play after Stop did not start the song again";

	Key("ctrl+q");
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
	EXPECT_TRUE(read_probe(probeLog).destroyed);
}


// Paused, the card is let go; on resume what it had not played is played,
// so every buffer of the song still comes once, in order, none cut.
TEST_F(DesktopRun, PauseWithACardLosesAndRepeatsNothing)
{
	WriteRamp(fFolder + "/a.wav", 3, 8000, 1);
	std::string probeLog = fFolder + "/probe.log";
	ASSERT_NO_FATAL_FAILURE(
		StartFocused({ORPHIX_PROGRAM, "--settings", fSettings, "--add-on",
						 PROBE_ADD_ON, "--buffer", "800", fFolder + "/a.wav"},
			{"SDL_AUDIODRIVER=dummy", "HOST_PROBE_LOG=" + probeLog}));
	ASSERT_TRUE(wait_for([&] { return read_probe(probeLog).buffers > 5; }))
		<< Log();
	Key("space");
	int32 held = -1;
	EXPECT_TRUE(wait_held(probeLog, &held)) << "delivery went on while paused";
	Key("space");
	// The end: the bars fall in silence, and it is stopped.
	EXPECT_TRUE(wait_for(
		[&] {
			return ReadFile(probeLog).find(" silent :") != std::string::npos;
		},
		15000))
		<< "the song did not end";
	kill(fPlayer, SIGTERM);
	ASSERT_EQ(WaitPlayer(10000), 0) << Log();

	std::vector<int32> firsts;
	std::istringstream lines(ReadFile(probeLog));
	std::string line;
	while (std::getline(lines, line)) {
		if (line.rfind("filter ", 0) != 0
			|| line.find(" silent :") != std::string::npos)
			continue;
		std::istringstream words(line.substr(7));
		int32 count, first;
		std::string at;
		words >> count >> at >> first;
		EXPECT_EQ(count, 800) << line.substr(0, 40);
		firsts.push_back(first);
	}
	std::vector<int32> expected;
	for (int32 first = 0; first < 3000; first += 100)
		expected.push_back(first);
	EXPECT_EQ(firsts, expected);
}


// Media keys and other programs: playerctl on a session bus of the test's
// own drives the player and reads what it plays.
TEST_F(DesktopRun, SessionBusControlsThePlayerAndTellsWhatPlays)
{
	PrivateBus bus;
	ASSERT_TRUE(bus.IsRunning()) << "dbus-daemon did not start";
	ASSERT_EQ(system("command -v playerctl >/dev/null"), 0)
		<< "playerctl is not installed (Debian package playerctl)";
	WriteSine(fFolder + "/a.wav", 440, 0.3, 3, 8000, 2, "Sine A", "Probe Band");
	WriteSine(fFolder + "/b.wav", 440, 0.3, 1, 8000, 2);
	std::string probeLog = fFolder + "/probe.log";
	fPlayer = spawn({ORPHIX_PROGRAM, "--mute", "--settings", fSettings,
						"--add-on", PROBE_ADD_ON, "--buffer", "800",
						fFolder + "/a.wav", fFolder + "/b.wav"},
		fScreen.Name(), fLog,
		{"HOST_PROBE_LOG=" + probeLog,
			"DBUS_SESSION_BUS_ADDRESS=" + bus.Address()});
	ASSERT_GT(fPlayer, 0);

	// The status changes as they are signalled. What the handler fills
	// outlives the connection whose thread calls it.
	std::mutex lock;
	std::vector<std::string> signalled;
	std::string error;
	std::unique_ptr<SessionBus> listener = SessionBus::ConnectTo(bus.Address(),
		error);
	ASSERT_TRUE(listener) << error;
	listener->Subscribe("", "org.freedesktop.DBus.Properties",
		"PropertiesChanged", "/org/mpris/MediaPlayer2",
		[&](const std::string&, const std::string&, const std::string&,
			const std::string&, GVariant* parameters) {
			GVariant* changed = g_variant_get_child_value(parameters, 1);
			const char* status;
			if (g_variant_lookup(changed, "PlaybackStatus", "&s", &status)) {
				std::lock_guard<std::mutex> guard(lock);
				signalled.push_back(status);
			}
			g_variant_unref(changed);
		});
	auto heard = [&](const std::string& status) {
		std::lock_guard<std::mutex> guard(lock);
		return std::find(signalled.begin(), signalled.end(), status)
			!= signalled.end();
	};

	std::string playerctl = "DBUS_SESSION_BUS_ADDRESS='" + bus.Address()
		+ "' playerctl -p orphix ";
	auto ask = [&](const std::string& what) {
		return CommandOutput(playerctl + what + " 2>&1");
	};
	ASSERT_TRUE(wait_for([&] { return ask("status") == "Playing"; }, 15000))
		<< ask("status") << "\n"
		<< Log();
	EXPECT_EQ(ask("metadata xesam:title"), "Sine A");
	EXPECT_EQ(ask("metadata xesam:artist"), "Probe Band");
	EXPECT_EQ(ask("metadata mpris:length"), "3000000");

	ask("pause");
	EXPECT_TRUE(wait_for([&] { return ask("status") == "Paused"; }));
	EXPECT_TRUE(wait_for([&] { return heard("Paused"); }));
	int32 held = -1;
	EXPECT_TRUE(wait_held(probeLog, &held)) << "delivery went on while paused";

	ask("volume 0.25");
	EXPECT_TRUE(wait_for([&] { return ask("volume") == "0.250000"; }))
		<< ask("volume");

	ask("play");
	ask("next");
	EXPECT_TRUE(wait_for([&] {
		return read_probe(probeLog).changes
			== std::vector<std::string>({"Probe Band - Sine A", "b"});
	})) << "next did not reach the add-ons";
	EXPECT_TRUE(wait_for([&] { return ask("metadata xesam:title") == "b"; }));

	// The end of the playlist: stopped, and the window stays.
	EXPECT_TRUE(wait_for([&] { return ask("status") == "Stopped"; }));
	EXPECT_TRUE(heard("Stopped"));
	EXPECT_TRUE(Window(kMainTitle, NULL));
	ask("play");
	EXPECT_TRUE(wait_for([&] {
		return read_probe(probeLog).changes.size() == 3;
	})) << "play after the end did not start again";
	EXPECT_EQ(read_probe(probeLog).changes.back(), "Probe Band - Sine A");

	ASSERT_EQ(kill(fPlayer, SIGTERM), 0);
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
	EXPECT_EQ(Log().find("warning"), std::string::npos) << Log();
}


TEST_F(DesktopRun, NoSessionBusIsOneWarning)
{
	WriteSine(fFolder + "/a.wav", 440, 0.3, 0.3, 8000, 2);
	fPlayer = spawn({ORPHIX_PROGRAM, "--mute", "--settings", fSettings,
						"--add-on", PROBE_ADD_ON, "--seconds", "0.3",
						fFolder + "/a.wav"},
		fScreen.Name(), fLog);
	ASSERT_GT(fPlayer, 0);
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
	std::string log = Log();
	int32 warnings = 0;
	for (size_t at = 0;
		 (at = log.find("orphix: warning:", at)) != std::string::npos; at++)
		warnings++;
	EXPECT_EQ(warnings, 1) << log;
	EXPECT_NE(log.find("DBUS_SESSION_BUS_ADDRESS"), std::string::npos) << log;
}


// "Quit Plugin" ends the menu-bar box for good: it leaves the bar, its
// settings are kept, and the song plays on.
TEST_F(DesktopRun, QuitPluginTakesTheBoxOutOfTheBar)
{
	WriteRamp(fFolder + "/a.wav", 30, 8000, 1);
	std::string probeLog = fFolder + "/probe.log";
	fPlayer = spawn({ORPHIX_PROGRAM, "--mute", "--settings", fSettings,
						"--add-on", TRAYWAVE_ADD_ON, "--add-on", PROBE_ADD_ON,
						fFolder + "/a.wav"},
		fScreen.Name(), fLog, {"HOST_PROBE_LOG=" + probeLog});
	ASSERT_GT(fPlayer, 0);
	ASSERT_TRUE(wait_for([&] { return Window(kMainTitle, &fMain); }, 15000))
		<< Log();
	Rect box = BarBox();
	// Anything in the box's place that the bar's own end does not show on
	// the same row (the bar's line runs under it).
	auto boxShown = [&] {
		std::vector<uint32> pixels;
		if (!fScreen.Capture(&pixels))
			return false;
		for (int32 y = box.y; y < box.y + box.height; y++) {
			const uint32* row = &pixels[(size_t)y * fScreen.Width()];
			uint32 bar = row[fMain.x + fMain.width - 10];
			for (int32 x = box.x; x < box.x + box.width; x++) {
				if (row[x] != bar)
					return true;
			}
		}
		return false;
	};
	ASSERT_TRUE(wait_for(boxShown, 15000)) << "no box in the bar; " << Log();

	Click(box.x + box.width / 2, box.y + box.height / 2);
	Rect menu;
	ASSERT_TRUE(wait_for([&] { return Window("Palettes", &menu); }))
		<< "the menu did not open; log:\n"
		<< Log();
	MovePointer(menu.x + 40, menu.y + kMenuFirstRowY);
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	Click(menu.x + 40, menu.y + kMenuFirstRowY);

	// Gone from the bar, and it stays gone.
	EXPECT_TRUE(wait_for([&] { return !boxShown(); })) << Log();
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	EXPECT_FALSE(boxShown());
	EXPECT_TRUE(wait_for([&] {
		return access((fSettings + "/Traywave.msg").c_str(), R_OK) == 0;
	})) << "its settings were not stored when it went";
	EXPECT_NE(ReadFile(fSettings + "/Traywave.msg").find("Default"),
		std::string::npos);

	// The song goes on for the add-ons that are left.
	int32 buffers = read_probe(probeLog).buffers;
	EXPECT_TRUE(wait_for([&] {
		return read_probe(probeLog).buffers > buffers + 5;
	})) << "the song stopped with the box";
	EXPECT_EQ(Log().find("cannot remove plugin"), std::string::npos) << Log();
	ASSERT_EQ(kill(fPlayer, SIGTERM), 0);
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
}


// A title too long for the window: cut with an ellipsis, shown whole once
// the user widens the window; an emoji in it in its own colours.
TEST_F(DesktopRun, LongTitleFitsAWiderWindowAndEmojiShowInColour)
{
	const bool colorEmoji = !CommandOutput(
		"fc-list ':charset=1f525:color=true' file 2>/dev/null")
								 .empty();
	const std::string title =
		"\xf0\x9f\x94\xa5 The Quite Remarkably Long Name "
		"of a Song That Goes On Past the Edge of the Window, Part II";
	WriteRamp(fFolder + "/" + title + ".wav", 30, 8000, 1);
	fPlayer = spawn({ORPHIX_PROGRAM, "--mute", "--settings", fSettings,
						"--add-on", PROBE_ADD_ON,
						fFolder + "/" + title + ".wav"},
		fScreen.Name(), fLog);
	ASSERT_GT(fPlayer, 0);
	ASSERT_TRUE(wait_for([&] { return Window(kMainTitle, &fMain); }, 15000))
		<< Log();

	// The title's line, 18 rows of bar down: per column, the rows with ink.
	const int32 baseline = 18 + 20 - 1;
	auto titleLine = [&](uint32* background) {
		std::vector<std::set<int32>> columns(fMain.width);
		std::vector<uint32> pixels;
		if (!fScreen.Capture(&pixels))
			return columns;
		auto at = [&](int32 x, int32 y) {
			return pixels[(size_t)(fMain.y + y) * fScreen.Width() + fMain.x
				+ x];
		};
		*background = at(fMain.width - 3, baseline - 4);
		for (int32 y = baseline - 12; y <= baseline + 3; y++) {
			for (int32 x = 0; x < fMain.width; x++) {
				if (at(x, y) != *background)
					columns[x].insert(y);
			}
		}
		return columns;
	};
	auto rightmost = [](const std::vector<std::set<int32>>& columns) {
		for (int32 x = (int32)columns.size() - 1; x >= 0; x--) {
			if (!columns[x].empty())
				return x;
		}
		return -1;
	};
	// Three runs of ink on the baseline alone, from the right.
	auto endsInDots = [&](const std::vector<std::set<int32>>& columns) {
		int32 runs = 0;
		bool inRun = false;
		for (int32 x = rightmost(columns); x >= 0; x--) {
			for (int32 y : columns[x]) {
				if (y < baseline - 3 || y > baseline)
					return runs == 3;
			}
			if (!columns[x].empty() && !inRun)
				runs++;
			inRun = !columns[x].empty();
		}
		return false;
	};

	uint32 background = 0;
	std::vector<std::set<int32>> narrow;
	ASSERT_TRUE(wait_for([&] {
		narrow = titleLine(&background);
		return endsInDots(narrow);
	})) << "no ellipsis at the end of the title; log:\n"
		<< Log();
	EXPECT_EQ(fMain.width, 360);
	EXPECT_LE(rightmost(narrow), fMain.width - 10);

	if (colorEmoji) {
		std::vector<uint32> pixels;
		ASSERT_TRUE(fScreen.Capture(&pixels));
		int32 warm = 0;
		for (int32 y = baseline - 12; y <= baseline + 3; y++) {
			for (int32 x = 0; x < 60; x++) {
				uint32 pixel = pixels[(size_t)(fMain.y + y) * fScreen.Width()
					+ fMain.x + x];
				int32 red = (pixel >> 16) & 0xff;
				int32 blue = pixel & 0xff;
				if (red > blue + 80 && red >= (int32)((pixel >> 8) & 0xff))
					warm++;
			}
		}
		EXPECT_GT(warm, 10) << "the flame is not in colour";
	}

	// Widened as a user drags its edge: the window's contents follow.
	Xdotool({"search", "--name", "Orphix$", "windowsize", "%1", "900", "124"});
	std::vector<std::set<int32>> wide;
	EXPECT_TRUE(wait_for([&] {
		if (!Window(kMainTitle, &fMain) || fMain.width != 900)
			return false;
		wide = titleLine(&background);
		return rightmost(wide) > 420 && !endsInDots(wide);
	})) << "the title did not follow the wider window; log:\n"
		<< Log();
	EXPECT_EQ(fMain.height, 124);

	ASSERT_EQ(kill(fPlayer, SIGTERM), 0);
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
}


namespace {

// The volume the probe add-on last saw, 1 until it changed.
double
probe_volume(const std::string& probeLog)
{
	double volume = 1;
	std::istringstream lines(ReadFile(probeLog));
	std::string line;
	while (std::getline(lines, line)) {
		if (line.rfind("volume ", 0) == 0)
			volume = std::stod(line.substr(7));
	}
	return volume;
}

}	// namespace


// Keys typed while the pointer rests, so that nothing but the keys wakes
// the display: each round of quick presses takes effect at once, also
// while the add-ons are slow to draw (the display holds its presents
// meanwhile).
TEST_F(DesktopRun, QuickKeysWithThePointerStillAreNeverLost)
{
	const int kRounds = 20;
	WriteSine(fFolder + "/a.wav", 440, 0.3, 60, 22050, 2);
	std::string probeLog = fFolder + "/probe.log";
	ASSERT_NO_FATAL_FAILURE(
		StartFocused({ORPHIX_PROGRAM, "--mute", "--settings", fSettings,
						 "--add-on", PROBE_ADD_ON, fFolder + "/a.wav"},
			{"HOST_PROBE_LOG=" + probeLog, "HOST_PROBE_FILTER_PAUSE_US=8000"}));
	ASSERT_TRUE(wait_for([&] { return read_probe(probeLog).buffers > 3; }))
		<< Log();

	// Down by three steps of 5 %, then up again, and so on.
	int lost = 0;
	double volume = probe_volume(probeLog);
	for (int round = 0; round < kRounds; round++) {
		bool down = round % 2 == 0;
		const char* key = down ? "minus" : "plus";
		ASSERT_NO_FATAL_FAILURE(Key(std::string(key) + " " + key + " " + key));
		double wanted = std::clamp(volume + (down ? -0.15 : 0.15), 0.0, 1.0);
		// A handled key takes some 50 ms; a lost one waits for the pointer
		// to move, which it never does here.
		if (!wait_for(
				[&] {
					return std::abs(probe_volume(probeLog) - wanted) < 0.001;
				},
				1500)) {
			lost++;
			ADD_FAILURE() << "round " << round << ": volume "
						  << probe_volume(probeLog) << ", not " << wanted;
		}
		volume = probe_volume(probeLog);
	}
	EXPECT_EQ(lost, 0) << "of " << kRounds << " rounds";
	ASSERT_EQ(kill(fPlayer, SIGTERM), 0);
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
}


namespace {

// The lines of the log that hold text, but for the one saying the test
// gave no session bus.
std::vector<std::string>
own_lines(const std::string& log)
{
	std::vector<std::string> lines;
	std::istringstream in(log);
	std::string line;
	while (std::getline(in, line)) {
		if (!line.empty()
			&& line.find("warning: no session bus") == std::string::npos)
			lines.push_back(line);
	}
	return lines;
}


bool
starts_with_bytes(const std::string& path, const std::string& magic)
{
	return ReadFile(path).compare(0, magic.size(), magic) == 0;
}

}	// namespace


// The X server gone (crashed, or the session ended): the run ends as a
// termination signal ends it, with what it would write, and says so once.
TEST_F(DesktopRun, LosingTheDisplayEndsTheRunWithItsSettingsAndPictures)
{
	std::string screenshot = fFolder + "/end.png";
	std::string recording = fFolder + "/run.gif";
	StartPlayer(1, {"--screenshot", screenshot, "--record", recording});
	MovePointer(600, 500);
	ChoosePalette();
	std::this_thread::sleep_for(std::chrono::milliseconds(300));

	fScreen.Kill();
	EXPECT_EQ(WaitPlayer(15000), 1) << Log();
	std::vector<std::string> lines = own_lines(Log());
	ASSERT_EQ(lines.size(), 1u) << Log();
	EXPECT_NE(lines[0].find("lost the display " + fScreen.Name()),
		std::string::npos)
		<< lines[0];
	EXPECT_EQ(access((fSettings + "/Flitscope.msg").c_str(), R_OK), 0);
	std::string stored = ReadFile(fSettings + "/Traywave.msg");
	EXPECT_NE(stored.find("Palette"), std::string::npos);
	EXPECT_EQ(stored.find("Default"), std::string::npos)
		<< "the palette chosen before the loss was not stored";
	EXPECT_TRUE(starts_with_bytes(screenshot, "\x89PNG")) << "no screenshot";
	EXPECT_TRUE(starts_with_bytes(recording, "GIF89a")) << "no recording";
}


// The session bus or the sound server gone while playing: one warning,
// and the song plays on to a clean end.
TEST_F(DesktopRun, ServersGoingAwayAreOneWarningAndPlayGoesOn)
{
	WriteSine(fFolder + "/a.wav", 440, 0.3, 30, 22050, 2);
	struct Case {
		const char* server;
		const char* warning;
	};
	const Case cases[] = {
		{"session bus",
			"orphix: warning: lost the session bus; media keys "
			"and other programs cannot control the player"},
		{"sound server",
			"orphix: warning: the sound device stopped; playing "
			"silently"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.server);
		unlink(fLog.c_str());
		std::string probeLog = fFolder + "/probe-" + test.server + ".log";
		PrivateBus bus;
		ASSERT_TRUE(bus.IsRunning()) << "dbus-daemon did not start";
		std::unique_ptr<SoundServer> sound;
		std::vector<std::string> args = {ORPHIX_PROGRAM, "--settings",
			fSettings, "--add-on", PROBE_ADD_ON, fFolder + "/a.wav"};
		std::vector<std::string> environment = {"HOST_PROBE_LOG=" + probeLog,
			"DBUS_SESSION_BUS_ADDRESS=" + bus.Address()};
		bool bySound = std::string(test.server) == "sound server";
		if (bySound) {
			sound.reset(new SoundServer);
			ASSERT_TRUE(sound->IsRunning()) << "pulseaudio did not start";
			environment.push_back("SDL_AUDIODRIVER=pulseaudio");
			for (const auto& entry : sound->Environment())
				environment.push_back(entry.first + "=" + entry.second);
		} else
			args.insert(args.begin() + 1, "--mute");
		fPlayer = spawn(args, fScreen.Name(), fLog, environment);
		ASSERT_GT(fPlayer, 0);
		ASSERT_TRUE(
			wait_for([&] { return read_probe(probeLog).buffers > 10; }, 15000))
			<< Log();

		if (bySound)
			sound->Kill();
		else
			bus.Kill();
		EXPECT_TRUE(wait_for([&] {
			return Log().find(test.warning) != std::string::npos;
		})) << Log();
		int32 buffers = read_probe(probeLog).buffers;
		EXPECT_TRUE(wait_for([&] {
			return read_probe(probeLog).buffers > buffers + 20;
		})) << "playing stopped with the "
			<< test.server << "; " << Log();
		ASSERT_EQ(kill(fPlayer, SIGTERM), 0);
		EXPECT_EQ(WaitPlayer(15000), 0) << Log();
		EXPECT_EQ(own_lines(Log()), std::vector<std::string>({test.warning}));
		EXPECT_TRUE(read_probe(probeLog).destroyed);
	}
}


// The floating box follows the pointer onto an open menu: the menu stays
// in front of it, every pixel of the menu as it was with the box away.
TEST_F(DesktopRun, OpenMenuStaysAboveTheFloatingBox)
{
	StartPlayer();
	const int32 kPluginsX = 53;
	Click(fMain.x + kPluginsX, fMain.y + 10);
	Rect menu;
	ASSERT_TRUE(wait_for([&] { return Window("Plugins", &menu); }))
		<< "the menu did not open; log:\n"
		<< Log();
	auto menuPixels = [&] {
		std::vector<uint32> pixels, area;
		if (fScreen.Capture(&pixels)) {
			for (int32 y = menu.y; y < menu.y + menu.height; y++) {
				const uint32* row = &pixels[(size_t)y * fScreen.Width()];
				area.insert(area.end(), row + menu.x,
					row + menu.x + menu.width);
			}
		}
		return area;
	};
	auto boxAt = [&](int32 x, int32 y) {
		Rect box;
		return Window(kBoxTitle, &box) && box.x == x + kBoxOffsetX
			&& box.y == y + kBoxOffsetY;
	};

	// Away from the menu, and back on the bar's item just above it.
	MovePointer(900, 600);
	ASSERT_TRUE(wait_for([&] { return boxAt(900, 600); }));
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	std::vector<uint32> alone = menuPixels();
	const int32 overX = menu.x + 10;
	const int32 overY = menu.y - 16;
	ASSERT_GT(overY, fMain.y) << "not on the bar";
	ASSERT_LT(overY + kBoxOffsetY + 4, menu.y + menu.height)
		<< "the box would miss the menu";
	MovePointer(overX, overY);
	ASSERT_TRUE(wait_for([&] { return boxAt(overX, overY); }));
	ASSERT_TRUE(Window("Plugins", NULL)) << "the menu closed";
	std::vector<uint32> covered;
	EXPECT_TRUE(wait_for(
		[&] {
			covered = menuPixels();
			return covered == alone;
		},
		2000))
		<< "the box shows over the menu";
}


// Quitting after a while of play, with the settings panel open and the
// card opened again at every song (their rates differ): the run ends at
// once, whatever it was doing. The time is printed.
TEST_F(DesktopRun, QuittingAfterAWhileOfPlayIsQuick)
{
	std::vector<std::string> args = {ORPHIX_PROGRAM, "--settings", fSettings};
	for (int i = 0; i < 12; i++) {
		std::string path = fFolder + "/song" + std::to_string(i) + ".wav";
		WriteSine(path, 300 + 40 * i, 0.3, 1.5, i % 2 == 0 ? 44100 : 48000, 2);
		args.push_back(path);
	}
	auto started = std::chrono::steady_clock::now();
	fPlayer = spawn(args, fScreen.Name(), fLog, {"SDL_AUDIODRIVER=dummy"});
	ASSERT_GT(fPlayer, 0);
	ASSERT_TRUE(wait_for([&] { return Window(kMainTitle, &fMain); }, 15000))
		<< Log();
	const int32 kPluginsX = 53;
	Click(fMain.x + kPluginsX, fMain.y + 10);
	Rect menu;
	ASSERT_TRUE(wait_for([&] { return Window("Plugins", &menu); }))
		<< "the menu did not open; log:\n"
		<< Log();
	Click(menu.x + 40, menu.y + kMenuFirstRowY);
	ASSERT_TRUE(wait_for([&] { return Window("Flitscope Settings", NULL); }))
		<< "no settings panel; log:\n"
		<< Log();

	// Pointer moves now and then, for the box to follow, over some songs.
	for (int step = 0; step < 16; step++) {
		MovePointer(400 + 20 * (step % 5), 300 + 15 * (step % 3));
		std::this_thread::sleep_for(std::chrono::milliseconds(400));
	}
	auto asked = std::chrono::steady_clock::now();
	ASSERT_EQ(kill(fPlayer, SIGTERM), 0);
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
	double took = std::chrono::duration<double>(
		std::chrono::steady_clock::now() - asked)
					  .count();
	printf("quit after %.1f s of play: %.3f s\n",
		std::chrono::duration<double>(asked - started).count(), took);
	EXPECT_LT(took, 1.0) << "quitting took " << took << " s";
	EXPECT_EQ(access((fSettings + "/Flitscope.msg").c_str(), R_OK), 0);
}


// The seek bar and the volume slider under the song, clicked and keyed as
// a user does; the title names the song.
TEST_F(DesktopRun, SeekBarAndVolumeSliderByMouseAndKeys)
{
	// The ramp tells the place up to 32 s.
	WriteRamp(fFolder + "/ramp.wav", 30, 8000, 1);
	std::string probeLog = fFolder + "/probe.log";
	ASSERT_NO_FATAL_FAILURE(
		StartFocused({ORPHIX_PROGRAM, "--mute", "--settings", fSettings,
						 "--add-on", PROBE_ADD_ON, "--buffer", "800",
						 fFolder + "/ramp.wav"},
			{"HOST_PROBE_LOG=" + probeLog}));
	EXPECT_TRUE(wait_for([&] {
		return Window("ramp \xE2\x80\x94 Orphix", NULL);
	})) << "the title does not name the song";
	ASSERT_TRUE(wait_for([&] { return read_probe(probeLog).buffers > 3; }))
		<< Log();
	ASSERT_LT(read_probe(probeLog).lastFirst, 15000);

	// The bar spans the window but for 10 pixels each side, 56 below
	// the window's top; three quarters along is 22.5 s into the song.
	int32 barY = fMain.y + 76;
	Click(fMain.x + 10 + (fMain.width - 20) * 3 / 4, barY);
	EXPECT_TRUE(wait_for([&] {
		int32 at = read_probe(probeLog).lastFirst;
		return at >= 22000 && at < 25000;
	})) << "the bar did not seek to 22.5 s: at "
		<< read_probe(probeLog).lastFirst;
	// The bar has the keys now: Left goes 5 s back.
	int32 before = read_probe(probeLog).lastFirst;
	Key("Left");
	EXPECT_TRUE(wait_for([&] {
		int32 at = read_probe(probeLog).lastFirst;
		return at < before - 2500 && at > before - 6000;
	})) << "Left on the bar did not go back 5 s";
	// The player's other keys still work there.
	Key("space");
	int32 held = -1;
	EXPECT_TRUE(wait_held(probeLog, &held)) << "Space on the bar did not pause";
	Key("space");

	// The volume slider: the right 110 pixels of the row below, its bar
	// about 100 long. A fifth along is 20 %.
	int32 volumeY = fMain.y + 101;
	int32 volumeLeft = fMain.x + fMain.width - 110;
	Click(volumeLeft + 20, volumeY);
	double set = -1;
	EXPECT_TRUE(wait_for([&] {
		set = probe_volume(probeLog);
		return set > 0.175 && set < 0.235;
	})) << "the add-on did not get the slider's volume: "
		<< set;
	Key("Down");
	EXPECT_TRUE(wait_for([&] {
		return std::fabs(probe_volume(probeLog) - (set - 0.05)) < 0.001;
	})) << "Down on the slider did not lower the volume by 5 %";

	Key("ctrl+q");
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
	// The volume set by the slider is kept.
	std::string settings = ReadFile(fSettings + "/player.settings");
	size_t volume = settings.find("volume = ");
	ASSERT_NE(volume, std::string::npos) << settings;
	EXPECT_NEAR(atof(settings.c_str() + volume + 9), set - 0.05, 0.001)
		<< settings;
}


// The playlist window, played, reordered and edited by the mouse and the
// keys; what the add-on is told to play shows the order.
TEST_F(DesktopRun, PlaylistIsPlayedReorderedAndEditedByMouseAndKeys)
{
	std::vector<std::string> files;
	for (const char* name : {"a", "b", "c", "d"}) {
		files.push_back(fFolder + "/" + name + ".wav");
		WriteRamp(files.back(), 20, 8000, 1);
	}
	std::string probeLog = fFolder + "/probe.log";
	std::vector<std::string> args = {ORPHIX_PROGRAM, "--mute", "--settings",
		fSettings, "--add-on", PROBE_ADD_ON, "--buffer", "800"};
	args.insert(args.end(), files.begin(), files.end());
	ASSERT_NO_FATAL_FAILURE(StartFocused(args, {"HOST_PROBE_LOG=" + probeLog}));
	auto played = [&](std::vector<std::string> expected) {
		return wait_for(
			[&] { return read_probe(probeLog).changes == expected; });
	};
	ASSERT_TRUE(played({"a"})) << Log();

	Key("ctrl+l");
	Rect list;
	ASSERT_TRUE(wait_for([&] { return Window("Playlist", &list); }))
		<< "File/Playlist did not show the playlist";
	// The rows start inside the frame, two pixels in, one line of the
	// plain font each.
	font_height height;
	be_plain_font->GetHeight(&height);
	int32 row = (int32)ceilf(height.ascent + height.descent + height.leading)
		+ 1;
	auto rowY = [&](int32 index) { return list.y + 2 + row * index + row / 2; };
	int32 x = list.x + 60;

	Xdotool({"mousemove", std::to_string(x), std::to_string(rowY(2)), "click",
		"--repeat", "2", "--delay", "80", "1"});
	EXPECT_TRUE(played({"a", "c"})) << "a double click did not play c";

	// d dragged above a: d a b c.
	Xdotool({"mousemove", std::to_string(x), std::to_string(rowY(3)),
		"mousedown", "1", "mousemove", std::to_string(x),
		std::to_string(rowY(3) - 8), "mousemove", std::to_string(x),
		std::to_string(rowY(1)), "mousemove", std::to_string(x),
		std::to_string(rowY(0) - row / 2 + 2), "mouseup", "1"});
	// a taken out: d b c.
	Click(x, rowY(1));
	Key("Delete");
	// Home and Enter play the first: d; Down and Enter the next: b.
	Key("Home Return");
	EXPECT_TRUE(played({"a", "c", "d"})) << "d is not first";
	Key("Down Return");
	EXPECT_TRUE(played({"a", "c", "d", "b"})) << "a is still there";
	// Next in the main window follows the new order.
	FocusMain();
	Key("n");
	EXPECT_TRUE(played({"a", "c", "d", "b", "c"}));

	Key("ctrl+q");
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
}


// The Playback menu's repeat and shuffle items on the screen: marked as
// the player says, also after another program changed it, and a choice
// there is what the bus then reads.
TEST_F(DesktopRun, RepeatAndShuffleItemsAreMarkedAsTheBusReadsThem)
{
	PrivateBus bus;
	ASSERT_TRUE(bus.IsRunning()) << "dbus-daemon did not start";
	ASSERT_EQ(system("command -v playerctl >/dev/null"), 0)
		<< "playerctl is not installed (Debian package playerctl)";
	WriteRamp(fFolder + "/a.wav", 20, 8000, 1);
	fPlayer = spawn({ORPHIX_PROGRAM, "--mute", "--settings", fSettings,
						"--add-on", PROBE_ADD_ON, fFolder + "/a.wav"},
		fScreen.Name(), fLog, {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address()});
	ASSERT_GT(fPlayer, 0);
	ASSERT_TRUE(wait_for([&] { return Window(kMainTitle, &fMain); }, 15000))
		<< Log();
	auto ask = [&](const std::string& what) {
		return CommandOutput("DBUS_SESSION_BUS_ADDRESS='" + bus.Address()
			+ "' playerctl -p orphix " + what + " 2>&1");
	};
	ASSERT_TRUE(wait_for([&] { return ask("status") == "Playing"; }, 15000))
		<< Log();
	ask("loop Track");
	ASSERT_TRUE(wait_for([&] { return ask("loop") == "Track"; }));

	// Its last rows, from the bottom: Shuffle, Repeat Song, Repeat List,
	// Repeat Off. A mark is ink left of the label.
	const int32 kPlaybackX = 105;
	Rect menu;
	auto open = [&] {
		Click(fMain.x + kPlaybackX, fMain.y + 10);
		return wait_for([&] { return Window("Playback", &menu); });
	};
	auto rowY = [&](int32 fromBottom) {
		return menu.y + menu.height - 10 - fromBottom * kMenuRowHeight;
	};
	auto marked = [&](int32 fromBottom) {
		std::vector<uint32> pixels;
		if (!fScreen.Capture(&pixels))
			return false;
		int32 y0 = rowY(fromBottom);
		uint32 empty =
			pixels[(size_t)y0 * fScreen.Width() + menu.x + menu.width - 10];
		for (int32 y = y0 - 5; y <= y0 + 5; y++) {
			for (int32 x = menu.x + 4; x < menu.x + 18; x++) {
				if (pixels[(size_t)y * fScreen.Width() + x] != empty)
					return true;
			}
		}
		return false;
	};
	ASSERT_TRUE(open()) << "the Playback menu did not open; log:\n" << Log();
	MovePointer(menu.x + menu.width / 2, menu.y + 5);
	EXPECT_TRUE(wait_for([&] { return marked(1) && !marked(3); }))
		<< "Repeat Song is not the one marked";
	EXPECT_FALSE(marked(0)) << "Shuffle is marked";

	Click(menu.x + 40, rowY(0));
	EXPECT_TRUE(wait_for([&] { return ask("shuffle") == "On"; }))
		<< ask("shuffle");
	ASSERT_TRUE(wait_for([&] { return !Window("Playback", NULL); }));
	ASSERT_TRUE(open());
	MovePointer(menu.x + menu.width / 2, menu.y + 5);
	EXPECT_TRUE(wait_for([&] { return marked(0) && marked(1); }))
		<< "Shuffle is not marked after it was chosen";

	ASSERT_EQ(kill(fPlayer, SIGTERM), 0);
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
}
