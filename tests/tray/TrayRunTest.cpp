// The player's icon in a desktop panel's tray, as a panel of the test's
// own sees it on a private session bus, with the player's windows on a
// private X server.

#include "HostRun.h"
#include "PanelConfig.h"
#include "PlayerEnvironment.h"
#include "Polling.h"
#include "PrivateBus.h"
#include "SoundServer.h"
#include "Spawn.h"
#include "StandInPanel.h"
#include "XScreen.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <thread>

namespace {

// "Orphix", or the song playing and " — Orphix".
const char* const kMainTitle = "*Orphix";
// The menu-bar box in the main window.
const int32 kBarBoxX = 140;
const int32 kBarBoxY = 2;
const int32 kBoxWidth = 34;
const int32 kBoxHeight = 16;
const char* const kSong = "Pink Noise";

int32
count_of(const std::string& text, const std::string& part)
{
	int32 count = 0;
	for (size_t at = 0; (at = text.find(part, at)) != std::string::npos;
		 at += part.size())
		count++;
	return count;
}


// The box's place in the square of this size.
const StandInPanel::Pixmap*
pixmap_of(const std::vector<StandInPanel::Pixmap>& pixmaps, int32 size)
{
	for (const StandInPanel::Pixmap& pixmap : pixmaps) {
		if (pixmap.width == size && pixmap.height == size
			&& pixmap.pixels.size() == (size_t)size * size)
			return &pixmap;
	}
	return NULL;
}


// The colours (without alpha) of the box in the icon shown pixel for pixel.
std::vector<uint32>
icon_box(const std::vector<StandInPanel::Pixmap>& pixmaps)
{
	std::vector<uint32> box;
	const StandInPanel::Pixmap* exact = pixmap_of(pixmaps, 48);
	if (exact == NULL)
		return box;
	int32 left = (48 - kBoxWidth) / 2;
	int32 top = (48 - kBoxHeight) / 2;
	for (int32 y = 0; y < kBoxHeight; y++) {
		for (int32 x = 0; x < kBoxWidth; x++)
			box.push_back(
				exact->pixels[(size_t)(top + y) * 48 + left + x] & 0xffffff);
	}
	return box;
}


class TrayRun : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!XScreen::HaveXvfb())
			GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
		std::string error;
		ASSERT_TRUE(fScreen.Start(1024, 768, &error)) << error;
		ASSERT_TRUE(fBus.IsRunning()) << "dbus-daemon did not start";
		fSettings = fFolder.File("settings");
		fLog = fFolder.File("orphix.log");
		fSongPath = fFolder.File("pink.ogg");
		// Noise moves every bar at every buffer.
		ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i",
			"anoisesrc=color=pink:amplitude=0.3:duration=60:sample_rate=44100",
			"-metadata", std::string("title=") + kSong, "-c:a", "libvorbis",
			fSongPath}));
	}

	void TearDown() override
	{
		if (fPlayer > 0) {
			kill(fPlayer, SIGKILL);
			waitpid(fPlayer, NULL, 0);
		}
		fScreen.Stop();
	}

	void StartPlayer(const std::vector<std::string>& options,
		const std::map<std::string, std::string>& environment = {},
		const char* addOn = TRAYWAVE_ADD_ON)
	{
		std::vector<std::string> args = {ORPHIX_PROGRAM, "--mute", "--settings",
			fSettings, "--add-on", addOn};
		args.insert(args.end(), options.begin(), options.end());
		std::map<std::string, std::string> changes
			= player_environment(LSAN_SUPPRESSIONS);
		changes["DISPLAY"] = fScreen.Name();
		changes["DBUS_SESSION_BUS_ADDRESS"] = fBus.Address();
		for (const auto& entry : environment)
			changes[entry.first] = entry.second;
		fPlayer = Spawn(args, changes, fLog, fLog);
		ASSERT_GT(fPlayer, 0);
	}

	int WaitPlayer(int milliseconds)
	{
		int status = reap(fPlayer, milliseconds);
		fPlayer = -1;
		return status;
	}

	std::string Log() const { return ReadFile(fLog); }

	bool MainShown()
	{
		int32 x, y, width, height;
		return fScreen.FindWindow(kMainTitle, &x, &y, &width, &height);
	}

	// The box as the bar shows it on the screen, without alpha; empty
	// while the window is not there.
	std::vector<uint32> BarBox()
	{
		std::vector<uint32> box;
		int32 x, y, width, height;
		std::vector<uint32> pixels;
		if (!fScreen.FindWindow(kMainTitle, &x, &y, &width, &height)
			|| !fScreen.Capture(&pixels))
			return box;
		for (int32 row = 0; row < kBoxHeight; row++) {
			for (int32 column = 0; column < kBoxWidth; column++) {
				box.push_back(pixels[(size_t)(y + kBarBoxY + row)
					* fScreen.Width() + x + kBarBoxX + column] & 0xffffff);
			}
		}
		return box;
	}

	static std::set<uint32> Colours(const std::vector<uint32>& pixels)
	{
		return std::set<uint32>(pixels.begin(), pixels.end());
	}

	bool CallPlayer(const char* method)
	{
		std::string error;
		GVariant* reply = fPanel->Bus().Call("org.mpris.MediaPlayer2.orphix",
			"/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player", method,
			NULL, 5000, error);
		if (reply == NULL)
			return false;
		g_variant_unref(reply);
		return true;
	}

	// A copy: the menu asked for is often a temporary.
	std::optional<StandInPanel::MenuItem> Find(
		const std::vector<StandInPanel::MenuItem>& menu,
		const std::string& label)
	{
		for (const StandInPanel::MenuItem& item : menu) {
			if (item.label == label)
				return item;
		}
		return std::nullopt;
	}

	XScreen fScreen;
	PrivateBus fBus;
	HostFolder fFolder;
	std::unique_ptr<StandInPanel> fPanel;
	std::string fSettings;
	std::string fLog;
	std::string fSongPath;
	pid_t fPlayer = -1;
};

// Where the screen's rows [top, bottom) show the box's own colours (from
// its picture shown pixel for pixel): how many pixels, and the rectangle
// around them. A panel scales icons its own way, so the shape is what
// tells that it is the box.
struct Seen {
	int32 pixels = 0;
	int32 left = 0, top = 0, right = -1, bottom = -1;
};

Seen
box_colours_on_screen(const std::vector<uint32>& screen, int32 screenWidth,
	int32 top, int32 bottom, const std::set<uint32>& colours)
{
	Seen seen;
	seen.left = screenWidth;
	seen.top = bottom;
	for (int32 y = top; y < bottom; y++) {
		for (int32 x = 0; x < screenWidth; x++) {
			if (colours.count(screen[(size_t)y * screenWidth + x] & 0xffffff)
				== 0)
				continue;
			seen.pixels++;
			seen.left = std::min(seen.left, x);
			seen.top = std::min(seen.top, y);
			seen.right = std::max(seen.right, x);
			seen.bottom = std::max(seen.bottom, y);
		}
	}
	return seen;
}

}	// namespace


TEST_F(TrayRun, IconIsTheBarBoxAndChangesAtMostTenTimesASecond)
{
	fPanel.reset(new StandInPanel(fBus.Address()));
	ASSERT_TRUE(fPanel->IsConnected());
	StartPlayer({fSongPath});
	ASSERT_TRUE(fPanel->WaitForItem(15000)) << "no item registered; log:\n"
											<< Log();
	ASSERT_TRUE(wait_for([&] { return fPanel->NewIcons().size() > 3; }, 15000))
		<< "the icon does not change; log:\n"
		<< Log();

	// While it plays: changes, but at most about ten a second. Measured
	// over ten changes, as the bus may deliver one signal late and the
	// next on time.
	size_t first = fPanel->NewIcons().size();
	std::this_thread::sleep_for(std::chrono::seconds(3));
	std::vector<StandInPanel::Clock::time_point> icons = fPanel->NewIcons();
	size_t changes = icons.size() - first;
	EXPECT_GE(changes, 15u) << "the icon hardly follows the music";
	EXPECT_LE(changes, 32u);
	for (size_t i = first + 10; i < icons.size(); i++) {
		EXPECT_GE(icons[i] - icons[i - 10], std::chrono::milliseconds(900))
			<< "changes " << i - 10 << " to " << i;
	}
	printf("NewIcon while playing: %.1f per second\n", changes / 3.0);

	// Paused, the picture holds: nothing more to tell.
	ASSERT_TRUE(CallPlayer("Pause"));
	std::this_thread::sleep_for(std::chrono::milliseconds(700));
	size_t paused = fPanel->NewIcons().size();
	std::this_thread::sleep_for(std::chrono::seconds(2));
	EXPECT_EQ(fPanel->NewIcons().size(), paused) << "changes while paused";

	// The icon's box is the bar's, pixel for pixel, for the last buffer.
	std::vector<uint32> bar = BarBox();
	std::vector<uint32> icon = icon_box(fPanel->IconPixmaps());
	ASSERT_EQ(bar.size(), (size_t)kBoxWidth * kBoxHeight);
	ASSERT_EQ(icon.size(), bar.size());
	EXPECT_EQ(icon, bar);
	EXPECT_GE(Colours(bar).size(), 3u) << "no bars in the box";
	std::vector<StandInPanel::Pixmap> pixmaps = fPanel->IconPixmaps();
	for (int32 size : {16, 22, 32})
		EXPECT_NE(pixmap_of(pixmaps, size), nullptr) << size;

	EXPECT_EQ(fPanel->StringProperty("Title"), kSong);
	EXPECT_EQ(fPanel->StringProperty("ToolTip"), kSong);
	EXPECT_NE(fPanel->StringProperty("IconAccessibleDesc").find(kSong),
		std::string::npos);

	ASSERT_EQ(kill(fPlayer, SIGTERM), 0);
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
	EXPECT_EQ(Log().find("warning"), std::string::npos) << Log();
}


// A watcher with no panel to show icons: the picture is not even fetched
// until one comes, and then it is there at once.
TEST_F(TrayRun, IconWaitsForAPanelThatShowsIt)
{
	fPanel.reset(new StandInPanel(fBus.Address()));
	ASSERT_TRUE(fPanel->IsConnected());
	fPanel->SetHostRegistered(false);
	StartPlayer({fSongPath});
	ASSERT_TRUE(fPanel->WaitForItem(15000)) << Log();
	std::this_thread::sleep_for(std::chrono::seconds(2));
	EXPECT_EQ(fPanel->NewIcons().size(), 0u);
	EXPECT_TRUE(fPanel->IconPixmaps().empty());

	fPanel->SetHostRegistered(true);
	EXPECT_TRUE(wait_for([&] { return !fPanel->NewIcons().empty(); }, 5000))
		<< Log();
	EXPECT_FALSE(fPanel->IconPixmaps().empty());
	fPanel->SetHostRegistered(false);
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	size_t gone = fPanel->NewIcons().size();
	std::this_thread::sleep_for(std::chrono::seconds(1));
	EXPECT_EQ(fPanel->NewIcons().size(), gone) << "changes without a panel";
}


TEST_F(TrayRun, MenuIsTheBoxMenuAndThePlayersAndAPaletteChosenThereSticks)
{
	fPanel.reset(new StandInPanel(fBus.Address()));
	StartPlayer({fSongPath});
	ASSERT_TRUE(fPanel->WaitForItem(15000)) << Log();
	ASSERT_TRUE(wait_for([&] { return Colours(BarBox()).size() >= 3; }, 15000))
		<< "no box in the bar; log:\n"
		<< Log();

	std::vector<StandInPanel::MenuItem> menu = fPanel->Menu();
	std::vector<std::string> labels;
	for (const StandInPanel::MenuItem& item : menu)
		labels.push_back(item.type == "separator" ? "-" : item.label);
	ASSERT_GE(labels.size(), 12u) << testing::PrintToString(labels) << "\n"
								  << Log();
	EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 4),
		std::vector<std::string>({"Quit Plugin", "-", "Palette:", "Default"}));
	EXPECT_EQ(std::vector<std::string>(labels.end() - 8, labels.end()),
		std::vector<std::string>({"-", "Play/Pause", "Next", "Previous", "-",
			"Hide Orphix", "Start in the Tray", "Quit"}));
	EXPECT_FALSE(menu[2].enabled);
	EXPECT_EQ(menu[3].toggleType, "radio");
	EXPECT_EQ(menu[3].toggleState, 1) << "Default is not marked";
	EXPECT_EQ(menu[4].toggleState, 0);

	// A palette chosen in the panel: the bar and the icon change colour.
	std::string chosen = menu[4].label;
	std::set<uint32> barBefore = Colours(BarBox());
	std::set<uint32> iconBefore = Colours(icon_box(fPanel->IconPixmaps()));
	ASSERT_TRUE(fPanel->Click(menu[4].id));
	auto new_colours = [](const std::set<uint32>& now,
						   const std::set<uint32>& before) {
		size_t fresh = 0;
		for (uint32 colour : now)
			fresh += before.count(colour) == 0;
		return fresh;
	};
	EXPECT_TRUE(wait_for([&] {
		return new_colours(Colours(BarBox()), barBefore) >= 2;
	})) << "the bar's box kept its colours";
	EXPECT_TRUE(wait_for([&] {
		return new_colours(Colours(icon_box(fPanel->IconPixmaps())), iconBefore)
			>= 2;
	})) << "the icon kept its colours";
	EXPECT_TRUE(wait_for([&] {
		std::vector<StandInPanel::MenuItem> now = fPanel->Menu();
		std::optional<StandInPanel::MenuItem> was = Find(now, "Default");
		std::optional<StandInPanel::MenuItem> is = Find(now, chosen);
		return was && is && was->toggleState == 0 && is->toggleState == 1;
	})) << "the mark did not move to "
		<< chosen;

	// Quit from the panel's menu ends the player with the choice stored.
	std::optional<StandInPanel::MenuItem> quit = Find(fPanel->Menu(), "Quit");
	ASSERT_TRUE(quit);
	ASSERT_TRUE(fPanel->Click(quit->id));
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
	EXPECT_NE(ReadFile(fSettings + "/Traywave.msg").find(chosen),
		std::string::npos)
		<< "the palette chosen was not stored";
}


TEST_F(TrayRun, TrayStartsHiddenTheIconTogglesTheWindowAndQuitPluginTakesIt)
{
	fPanel.reset(new StandInPanel(fBus.Address()));
	StartPlayer({"--tray", fSongPath});
	ASSERT_TRUE(fPanel->WaitForItem(15000)) << Log();
	std::string item = fPanel->Item();
	ASSERT_TRUE(wait_for([&] { return fPanel->NewIcons().size() > 2; }, 15000))
		<< "the icon does not change; log:\n"
		<< Log();
	EXPECT_FALSE(MainShown()) << "the window shows with --tray";
	EXPECT_TRUE(Find(fPanel->Menu(), "Show Orphix"));

	ASSERT_TRUE(fPanel->Activate());
	EXPECT_TRUE(wait_for([&] { return MainShown(); })) << Log();
	EXPECT_TRUE(Find(fPanel->Menu(), "Hide Orphix"));
	ASSERT_TRUE(fPanel->Activate());
	EXPECT_TRUE(wait_for([&] { return !MainShown(); }));

	// Quit Plugin: the box leaves the bar and the icon the panel, and the
	// window, hidden, comes back as the way to the player.
	std::optional<StandInPanel::MenuItem> quitPlugin = Find(fPanel->Menu(),
		"Quit Plugin");
	ASSERT_TRUE(quitPlugin);
	ASSERT_TRUE(fPanel->Click(quitPlugin->id));
	EXPECT_TRUE(wait_for([&] { return !fPanel->NameHasOwner(item); }))
		<< "the icon stayed; log:\n"
		<< Log();
	EXPECT_TRUE(wait_for([&] { return MainShown(); }))
		<< "the window did not come back; log:\n"
		<< Log();
	EXPECT_TRUE(wait_for([&] { return Colours(BarBox()).size() <= 2; }))
		<< "the box stayed in the bar";

	ASSERT_EQ(kill(fPlayer, SIGTERM), 0);
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
	EXPECT_EQ(Log().find("warning"), std::string::npos) << Log();
}


TEST_F(TrayRun, TrayWithoutAPanelOrABoxIsOneLineAndTheWindowShows)
{
	struct Case {
		bool watcher;
		const char* addOn;
		const char* said;
	};
	const Case cases[] = {{false, TRAYWAVE_ADD_ON,
							  "org.kde.StatusNotifierWatcher"},
		{true, FLITSCOPE_ADD_ON, "no add-on shows a box in the menu bar"}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.said);
		fPanel.reset(new StandInPanel(fBus.Address(), c.watcher));
		StartPlayer({"--tray", "--seconds", "3", fSongPath}, {}, c.addOn);
		EXPECT_TRUE(wait_for([&] { return MainShown(); }, 15000)) << Log();
		EXPECT_EQ(WaitPlayer(15000), 0) << Log();
		std::string log = Log();
		EXPECT_EQ(count_of(log, "orphix: warning:"), 1) << log;
		EXPECT_NE(log.find(c.said), std::string::npos) << log;
		EXPECT_TRUE(fPanel->Item().empty());
		fPanel.reset();
		unlink(fLog.c_str());
	}
}


TEST_F(TrayRun, StartInTheTrayIsASettingChosenInTheMenu)
{
	fPanel.reset(new StandInPanel(fBus.Address()));
	StartPlayer({fSongPath});
	ASSERT_TRUE(fPanel->WaitForItem(15000)) << Log();
	ASSERT_TRUE(wait_for([&] { return MainShown(); }, 15000)) << Log();
	std::optional<StandInPanel::MenuItem> start = Find(fPanel->Menu(),
		"Start in the Tray");
	ASSERT_TRUE(start);
	EXPECT_EQ(start->toggleType, "checkmark");
	EXPECT_EQ(start->toggleState, 0);
	ASSERT_TRUE(fPanel->Click(start->id));
	EXPECT_TRUE(wait_for([&] {
		std::optional<StandInPanel::MenuItem> now = Find(fPanel->Menu(),
			"Start in the Tray");
		return now && now->toggleState == 1;
	}));
	ASSERT_EQ(kill(fPlayer, SIGTERM), 0);
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
	// With the player's other settings, which its end did not undo.
	EXPECT_NE(ReadFile(fSettings + "/player.settings")
				  .find("start-in-tray = yes"),
		std::string::npos)
		<< ReadFile(fSettings + "/player.settings");
	EXPECT_NE(access((fSettings + "/orphix-tray.msg").c_str(), F_OK), 0);

	// The next start, without --tray, is the icon alone.
	fPanel.reset(new StandInPanel(fBus.Address()));
	StartPlayer({fSongPath});
	ASSERT_TRUE(fPanel->WaitForItem(15000)) << Log();
	ASSERT_TRUE(wait_for([&] { return fPanel->NewIcons().size() > 2; }, 15000))
		<< Log();
	EXPECT_FALSE(MainShown()) << "the window shows though the setting is on";

	// The panel goes: the window is the way to the player again. A panel
	// that comes back gets the icon.
	fPanel.reset();
	EXPECT_TRUE(wait_for([&] { return MainShown(); })) << Log();
	fPanel.reset(new StandInPanel(fBus.Address()));
	EXPECT_TRUE(fPanel->WaitForItem(15000)) << "not registered again";
	ASSERT_EQ(kill(fPlayer, SIGTERM), 0);
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
	std::string log = Log();
	EXPECT_EQ(count_of(log, "warning"), 1) << log;
	EXPECT_NE(log.find("tray went away"), std::string::npos) << log;
}


// Listening, with --tray: the desktop's sound in the panel and at the
// pointer, and no window at all.
TEST_F(TrayRun, ListeningInTheTrayIsADesktopIndicator)
{
	SoundServer server;
	ASSERT_TRUE(server.IsRunning()) << "pulseaudio did not start";
	fPanel.reset(new StandInPanel(fBus.Address()));
	StartPlayer({"--listen", "--tray", "--add-on", FLITSCOPE_ADD_ON},
		server.Environment());
	ASSERT_TRUE(fPanel->WaitForItem(15000)) << Log();
	pid_t sound = server.Play(fSongPath);
	ASSERT_GT(sound, 0);
	EXPECT_TRUE(wait_for([&] { return fPanel->NewIcons().size() > 5; }, 15000))
		<< "the icon does not follow the desktop's sound; log:\n"
		<< Log();
	int32 x, y, width, height;
	EXPECT_TRUE(fScreen.FindWindow("Flitscope :-)", &x, &y, &width, &height))
		<< "no box at the pointer";
	EXPECT_FALSE(MainShown());

	// What the desktop plays is not the player's to pause or skip.
	std::vector<StandInPanel::MenuItem> menu = fPanel->Menu();
	for (const char* label : {"Play/Pause", "Next", "Previous"}) {
		std::optional<StandInPanel::MenuItem> item = Find(menu, label);
		ASSERT_TRUE(item) << label;
		EXPECT_FALSE(item->enabled) << label;
	}
	std::optional<StandInPanel::MenuItem> quit = Find(menu, "Quit");
	ASSERT_TRUE(quit);
	EXPECT_TRUE(quit->enabled);
	ASSERT_TRUE(fPanel->Click(quit->id));
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
	kill(sound, SIGTERM);
	waitpid(sound, NULL, 0);
	EXPECT_EQ(Log().find("warning"), std::string::npos) << Log();
}


// A real panel on the test's X server and bus: the box shows in its tray.
TEST_F(TrayRun, RealPanelShowsTheBox)
{
	if (access(kPanelProgram, X_OK) != 0 || access(kXfconfDaemon, X_OK) != 0)
		GTEST_SKIP()
			<< "xfce4-panel is not installed (Debian package xfce4-panel)";
	std::string config = fFolder.File("config");
	ASSERT_EQ(system(
				  ("mkdir -p '" + config + "/xfce4/xfconf/xfce-perchannel-xml'")
					  .c_str()),
		0);
	WriteFile(config + "/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml",
		kPanelConfig);
	std::map<std::string, std::string> desktop = {{"DISPLAY", fScreen.Name()},
		{"WAYLAND_DISPLAY", ""}, {"DBUS_SESSION_BUS_ADDRESS", fBus.Address()},
		{"XDG_CONFIG_HOME", config}, {"XDG_CACHE_HOME", fFolder.File("cache")},
		{"XDG_DATA_HOME", fFolder.File("data")}, {"NO_AT_BRIDGE", "1"},
		{"SESSION_MANAGER", ""}};
	std::string panelLog = fFolder.File("panel.log");
	pid_t settings = Spawn({kXfconfDaemon}, desktop, panelLog, panelLog);
	ASSERT_GT(settings, 0);
	fPanel.reset(new StandInPanel(fBus.Address(), false));
	ASSERT_TRUE(wait_for([&] {
		return fPanel->NameHasOwner("org.xfce.Xfconf");
	})) << ReadFile(panelLog);
	pid_t panel = Spawn({kPanelProgram, "--disable-wm-check"}, desktop,
		panelLog, panelLog);
	ASSERT_GT(panel, 0);
	ASSERT_TRUE(wait_for(
		[&] { return fPanel->NameHasOwner("org.kde.StatusNotifierWatcher"); },
		15000))
		<< "the panel has no tray; its log:\n"
		<< ReadFile(panelLog);

	// The panel's own strip along the bottom of the screen.
	const int32 stripTop = fScreen.Height() - 28;
	std::vector<uint32> before;
	ASSERT_TRUE(wait_for(
		[&] {
			// Drawn over the black screen all along its bottom row.
			if (!fScreen.Capture(&before))
				return false;
			for (int32 x = 0; x < fScreen.Width(); x++) {
				if ((before[(size_t)(fScreen.Height() - 1) * fScreen.Width()
						 + x]
						& 0xffffff)
					== 0)
					return false;
			}
			return true;
		},
		15000))
		<< "the panel did not show; its log:\n"
		<< ReadFile(panelLog);

	StartPlayer({"--tray", fSongPath});
	std::string item = "org.kde.StatusNotifierItem-" + std::to_string(fPlayer)
		+ "-1";
	ASSERT_TRUE(wait_for([&] { return fPanel->NameHasOwner(item); }, 15000))
		<< Log();
	ASSERT_TRUE(wait_for([&] { return fPanel->NewIcons().size() > 5; }, 15000))
		<< Log();
	// Held still, so that the screen and the icon show the same buffer.
	ASSERT_TRUE(CallPlayer("Pause"));
	std::this_thread::sleep_for(std::chrono::milliseconds(800));
	std::vector<uint32> box = icon_box(fPanel->IconPixmapsOf(item));
	ASSERT_FALSE(box.empty());
	// The box's own colours, not those of the panel before the player came.
	std::set<uint32> colours;
	std::set<uint32> panelColours = Colours(
		std::vector<uint32>(before.begin() + (size_t)stripTop * fScreen.Width(),
			before.end()));
	for (uint32 colour : Colours(box)) {
		if (panelColours.count(colour) == 0)
			colours.insert(colour);
	}
	ASSERT_GE(colours.size(), 3u) << "the panel looks like the box";
	Seen seen;
	bool shown = wait_for([&] {
		std::vector<uint32> screen;
		if (!fScreen.Capture(&screen))
			return false;
		seen = box_colours_on_screen(screen, fScreen.Width(), stripTop,
			fScreen.Height(), colours);
		int32 width = seen.right - seen.left + 1;
		int32 height = seen.bottom - seen.top + 1;
		return seen.pixels >= 20 && width >= 10 && width <= 48
			&& width * 10 >= height * 16 && width * 10 <= height * 26;
	});
	EXPECT_TRUE(shown) << "the panel does not show the box: " << seen.pixels
					   << " of its pixels in " << seen.left << "," << seen.top
					   << " to " << seen.right << "," << seen.bottom
					   << "; its log:\n"
					   << ReadFile(panelLog);
	EXPECT_FALSE(MainShown());

	ASSERT_EQ(kill(fPlayer, SIGTERM), 0);
	EXPECT_EQ(WaitPlayer(15000), 0) << Log();
	EXPECT_EQ(Log().find("warning"), std::string::npos) << Log();
	kill(panel, SIGTERM);
	reap(panel, 5000);
	kill(settings, SIGTERM);
	reap(settings, 5000);
}
