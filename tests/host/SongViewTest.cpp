#include "shared/PlayerRequests.h"
#include "windows/MainWindow.h"
#include "windows/PlayerSlider.h"
#include "windows/SongView.h"

#include <Font.h>
#include <InterfaceDefs.h>
#include <MenuBar.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// The main window, never shown: the song view draws straight into the
// window's pixels under the lock the test holds.
class SongViewTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fWindow = new MainWindow(BRect(20, 20, 379, 143), &fRequests);
		ASSERT_TRUE(fWindow->Lock());
	}

	void TearDown() override
	{
		fWindow->Quit();
	}

	void ShowTitle(const char* name)
	{
		BMessage info(kMsgSongInfo);
		info.AddString("name", name);
		info.AddInt32("song", 0);
		info.AddInt32("songs", 1);
		fWindow->Song()->MessageReceived(&info);
	}

	// Draws the view on its background and returns the inked columns of the
	// title's line, by window column, with the rows each has ink in.
	std::vector<std::set<int32>> DrawTitleLine()
	{
		const uint32 background = Background();
		uint32* bits = fWindow->_Bits();
		const int32 width = fWindow->_BitsWidth();
		std::fill(bits, bits + (size_t)width * fWindow->_BitsHeight(), background);
		SongView* song = fWindow->Song();
		song->Draw(song->Bounds());

		font_height height;
		be_plain_font->GetHeight(&height);
		// The last row of ink above the baseline.
		fBaseline = (int32)song->Frame().top + 20 - 1;
		std::vector<std::set<int32>> columns(width);
		for (int32 y = fBaseline - (int32)ceilf(height.ascent);
				y <= fBaseline + (int32)ceilf(height.descent); y++) {
			for (int32 x = 0; x < width; x++) {
				if (bits[(size_t)y * width + x] != background)
					columns[x].insert(y);
			}
		}
		return columns;
	}

	static uint32 Background()
	{
		rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
		return 0xff000000u | panel.red << 16 | panel.green << 8 | panel.blue;
	}

	static int32 RightmostInk(const std::vector<std::set<int32>>& columns)
	{
		for (int32 x = (int32)columns.size() - 1; x >= 0; x--) {
			if (!columns[x].empty())
				return x;
		}
		return -1;
	}

	// Whether the line ends in three dots on the baseline: from the right,
	// three runs of columns inked only there before the first taller one.
	bool EndsInEllipsis(const std::vector<std::set<int32>>& columns)
	{
		int32 runs = 0;
		bool inRun = false;
		for (int32 x = RightmostInk(columns); x >= 0; x--) {
			for (int32 y : columns[x]) {
				if (y < fBaseline - 3 || y > fBaseline)
					return runs == 3;
			}
			if (!columns[x].empty() && !inRun)
				runs++;
			inRun = !columns[x].empty();
		}
		return false;
	}

	PlayerRequests fRequests;
	MainWindow* fWindow;
	int32 fBaseline = 0;
};

}	// namespace


TEST_F(SongViewTest, ALongTitleEndsInAnEllipsisUntilTheWindowIsWideEnough)
{
	// Ends in a tall letter, so that its own end is no ellipsis.
	const char* title = "The Quite Remarkably Long Name of a Song That Goes On "
						"and On Past the Edge of the Window, Part II";
	ShowTitle(title);
	std::vector<std::set<int32>> narrow = DrawTitleLine();
	const int32 narrowRight = RightmostInk(narrow);
	EXPECT_LE(narrowRight, 359 - 10 + 1) << "drawn into the margin";
	EXPECT_GT(narrowRight, 300) << "cut far too early";
	EXPECT_TRUE(EndsInEllipsis(narrow));

	// Wider: the song view follows and the whole title shows.
	fWindow->ResizeTo(999, 123);
	EXPECT_EQ(fWindow->Song()->Bounds().Width(), 999);
	std::vector<std::set<int32>> wide = DrawTitleLine();
	EXPECT_GT(RightmostInk(wide), narrowRight + 100);
	EXPECT_FALSE(EndsInEllipsis(wide));
	const float whole = be_plain_font->StringWidth("1/1  ")
		+ be_plain_font->StringWidth(title);
	EXPECT_NEAR(RightmostInk(wide), 10 + whole, 2);

	// A title that fits is drawn as it is.
	ShowTitle("Short Song");
	fWindow->ResizeTo(359, 123);
	EXPECT_FALSE(EndsInEllipsis(DrawTitleLine()));
}


TEST_F(SongViewTest, TheWindowWidensButKeepsItsHeightAndLeastWidth)
{
	const float limits[][2] = {{100, 79}, {359, 200}, {2000, 20}};
	const float expected[][2] = {{359, 123}, {359, 123}, {2000, 123}};
	for (size_t i = 0; i < std::size(limits); i++) {
		fWindow->ResizeTo(limits[i][0], limits[i][1]);
		EXPECT_EQ(fWindow->Bounds().Width(), expected[i][0]) << i;
		EXPECT_EQ(fWindow->Bounds().Height(), expected[i][1]) << i;
	}
	// The menu bar spans the window.
	EXPECT_EQ(fWindow->KeyMenuBar()->Frame().right, 2000);
}


namespace {

BMessage
song_info(const char* status, bigtime_t elapsed, bigtime_t total)
{
	BMessage info(kMsgSongInfo);
	info.AddString("name", "Band - Song");
	info.AddString("artist", "Band");
	info.AddString("title", "Song");
	info.AddString("status", status);
	info.AddInt64("elapsed", elapsed);
	info.AddInt64("total", total);
	info.AddInt32("song", 3);
	info.AddInt32("songs", 9);
	info.AddDouble("volume", 0.4);
	return info;
}

}	// namespace


TEST_F(SongViewTest, TitleNamesTheSongWhilePlayingOrPaused)
{
	struct Case {
		const char* status;
		const char* artist;
		const char* title;
		const char* expected;
	} cases[] = {
		{"Playing", "Band", "Song", "Band - Song \xE2\x80\x94 Orphix"},
		{"Paused", "", "Song", "Song \xE2\x80\x94 Orphix"},
		// Without tags the name the add-ons get: the file's.
		{"Playing", "Band", "", "Band - Song \xE2\x80\x94 Orphix"},
		{"Stopped", "Band", "Song", "Orphix"},
	};
	for (const Case& test : cases) {
		BMessage info = song_info(test.status, 0, 1000000);
		info.ReplaceString("artist", test.artist);
		info.ReplaceString("title", test.title);
		fWindow->Song()->MessageReceived(&info);
		EXPECT_STREQ(fWindow->Title(), test.expected) << test.status;
	}
}


TEST_F(SongViewTest, SlidersFollowThePlayerAndAskForSeekAndVolume)
{
	SongView* song = fWindow->Song();
	BMessage info = song_info("Playing", 50000000, 200000000);
	song->MessageReceived(&info);
	PlayerSlider* seek = song->SeekBar();
	int32 minimum;
	int32 maximum;
	seek->GetLimits(&minimum, &maximum);
	EXPECT_TRUE(seek->IsEnabled());
	EXPECT_EQ(maximum, 200000);
	EXPECT_EQ(seek->Value(), 50000);
	EXPECT_EQ(song->VolumeSlider()->Value(), 40);

	BMessage seekTo(kMsgSeekTo);
	seekTo.AddInt32("be:value", 120000);
	fWindow->MessageReceived(&seekTo);
	BMessage volume(kMsgSetVolume);
	volume.AddInt32("be:value", 65);
	fWindow->MessageReceived(&volume);
	std::vector<PlaybackCommand> commands = fRequests.TakeCommands();
	ASSERT_EQ(commands.size(), 2u);
	EXPECT_EQ(commands[0].kind, PlaybackCommand::kSetPosition);
	EXPECT_EQ(commands[0].song, 3);
	EXPECT_EQ(commands[0].offset, 120000000);
	EXPECT_EQ(commands[1].kind, PlaybackCommand::kSetVolume);
	EXPECT_DOUBLE_EQ(commands[1].volume, 0.65);

	// A song of unknown length, or the desktop's sound, is not sought.
	info = song_info("Playing", 50000000, -1);
	song->MessageReceived(&info);
	EXPECT_FALSE(seek->IsEnabled());
	info.AddBool("listening", true);
	song->MessageReceived(&info);
	EXPECT_FALSE(song->VolumeSlider()->IsEnabled());
}


TEST_F(SongViewTest, StatusLineTellsWhyItPlaysSilently)
{
	SongView* song = fWindow->Song();
	BRect volume = song->VolumeSlider()->Frame();
	auto statusInk = [&] {
		const uint32 background = Background();
		uint32* bits = fWindow->_Bits();
		const int32 width = fWindow->_BitsWidth();
		std::fill(bits, bits + (size_t)width * fWindow->_BitsHeight(),
			background);
		song->Draw(song->Bounds());
		int32 inked = 0;
		BRect row = BRect(0, volume.top, volume.left - 1, volume.bottom)
						.OffsetByCopy(song->Frame().LeftTop());
		for (int32 y = (int32)row.top; y <= (int32)row.bottom; y++) {
			for (int32 x = (int32)row.left; x <= (int32)row.right; x++)
				inked += bits[(size_t)y * width + x] != background;
		}
		return inked;
	};
	BMessage info = song_info("Playing", 0, 1000000);
	song->MessageReceived(&info);
	EXPECT_EQ(statusInk(), 0);
	info.AddString("notice", "no sound: no audio device; playing silently");
	song->MessageReceived(&info);
	EXPECT_GT(statusInk(), 50);
}
