// The analyzer view on its own, outside any window: settings, palettes,
// messages and the spectrum request.

#include <gtest/gtest.h>

#include <Message.h>

#include <string.h>

#include <memory>
#include <vector>

#include "AddOnFolder.h"
#include "DefaultPalette.h"
#include "FlitscopeMessages.h"
#include "FlitscopePlugin.h"


namespace {

// Copies the colours, so the result can be compared after the plugin has loaded another palette or
// is gone; no palette gives an empty list.
std::vector<rgb_color>
PaletteOf(const FlitscopePlugin& plugin)
{
	int count = 0;
	const rgb_color* colors = plugin.Palette(&count);
	if (colors == NULL)
		return {};
	return std::vector<rgb_color>(colors, colors + count);
}


std::vector<rgb_color>
BuiltIn()
{
	return std::vector<rgb_color>(kDefaultPalette, kDefaultPalette + 8);
}


void
StorePalette(AddOnFolder& folder, const char* name)
{
	// Has to run before the plugin is made, which reads the settings while it is constructed.
	BMessage settings;
	settings.AddString("FLS:Palette", name);
	folder.Controller().SetPreference("Flitscope", settings);
}


// What a plugin left in the preferences. The two flags tell a field that is missing from one that
// holds an empty name or false.
struct Stored {
	BString palette;
	bool toolTip;
	bool hasPalette;
	bool hasToolTip;
};


Stored
StoredSettings(AddOnFolder& folder)
{
	Stored stored = {"", false, false, false};
	BMessage settings;
	if (!folder.Controller().GetPreference("Flitscope", &settings))
		return stored;
	const char* palette;
	stored.hasPalette = settings.FindString("FLS:Palette", &palette) == B_OK;
	// FindString gives a pointer into settings, so the text is copied before that message goes out
	// of scope.
	if (stored.hasPalette)
		stored.palette = palette;
	stored.hasToolTip = settings.FindBool("FLS:ToolTip", &stored.toolTip)
		== B_OK;
	return stored;
}


// The colours of kThreeColors in file order: frame, background and bars.
const std::vector<rgb_color> kThree = {Rgb(255, 0, 0), Rgb(0, 255, 0),
	Rgb(0, 0, 255)};

}	// namespace


TEST(FlitscopeSettings, FirstRunUsesDefaultsAndStoresThem)
{
	AddOnFolder folder;
	folder.AddFile("Fire.txt", kThreeColors);
	// Held by pointer because the settings are stored in the destructor, which the test has to run
	// before it looks at them.
	auto plugin = std::make_unique<FlitscopePlugin>(folder.Info());

	EXPECT_EQ(folder.Controller().RetrieveCount(), 1);
	EXPECT_STREQ(plugin->CurrentPalette().String(), "Default");
	EXPECT_EQ(PaletteOf(*plugin), BuiltIn());
	EXPECT_TRUE(plugin->ShowToolTip());
	EXPECT_EQ(plugin->ExpandPhase(), 0);
	EXPECT_TRUE(plugin->PlayingTitle().IsEmpty());
	// Frame and background of the built-in palette are the same black.
	EXPECT_EQ(plugin->ViewColor(), make_color(240, 240, 100, 255));
	EXPECT_EQ(plugin->Bounds(), BRect(0, 0, 333, 15));
	EXPECT_EQ(plugin->Flags(), 0xb0000000u);
	EXPECT_EQ(plugin->ResizingMode(), 0u);
	EXPECT_STREQ(plugin->Name(), "FlitscopePlugin");

	// Zero here and one after the reset: constructing and reading store nothing.
	EXPECT_EQ(folder.Controller().StoreCount(), 0);
	plugin.reset();
	EXPECT_EQ(folder.Controller().StoreCount(), 1);
	Stored stored = StoredSettings(folder);
	ASSERT_TRUE(stored.hasPalette);
	ASSERT_TRUE(stored.hasToolTip);
	EXPECT_STREQ(stored.palette.String(), "Default");
	EXPECT_TRUE(stored.toolTip);
}


TEST(FlitscopeSettings, StoredSettingsComeBackAndAreStoredAgain)
{
	AddOnFolder folder;
	folder.AddFile("Fire.txt", kThreeColors);
	BMessage settings;
	settings.AddString("FLS:Palette", "Fire");
	settings.AddBool("FLS:ToolTip", false);
	folder.Controller().SetPreference("Flitscope", settings);

	auto plugin = std::make_unique<FlitscopePlugin>(folder.Info());
	EXPECT_STREQ(plugin->CurrentPalette().String(), "Fire");
	EXPECT_EQ(PaletteOf(*plugin), kThree);
	EXPECT_FALSE(plugin->ShowToolTip());
	// Green is the second colour, the background, which differs from the red frame.
	EXPECT_EQ(plugin->ViewColor(), Rgb(0, 255, 0));

	plugin.reset();
	Stored stored = StoredSettings(folder);
	EXPECT_STREQ(stored.palette.String(), "Fire");
	EXPECT_FALSE(stored.toolTip);
}


TEST(FlitscopeSettings, PaletteWhoseFileHasGoneFallsBackToDefault)
{
	// Both ways to miss the file end alike: a folder without it and no folder at all.
	for (bool withFolder : {true, false}) {
		SCOPED_TRACE(
			withFolder ? "folder without the file" : "no palette folder");
		AddOnFolder folder(withFolder);
		StorePalette(folder, "Gone");
		auto plugin = std::make_unique<FlitscopePlugin>(folder.Info());
		EXPECT_STREQ(plugin->CurrentPalette().String(), "Default");
		EXPECT_EQ(PaletteOf(*plugin), BuiltIn());
		plugin.reset();
		// The fallback replaces the name too, so "Gone" is not written back.
		EXPECT_STREQ(StoredSettings(folder).palette.String(), "Default");
	}
}


TEST(FlitscopeSettings, NameIsTriedAsItIsThenWithTxt)
{
	AddOnFolder folder;
	folder.AddFile("Ice.txt", kThreeColors);
	// The plain name wins where both exist: "Both" gives the single colour of this file, not the
	// three of the next.
	folder.AddFile("Both", kOneColor);
	folder.AddFile("Both.txt", kThreeColors);
	// No colour line under the plain name: the ".txt" file is next.
	folder.AddFile("Notes", "just words\n");
	folder.AddFile("Notes.txt", kOneColor);

	FlitscopePlugin plugin(folder.Info());
	struct Case {
		const char* name;
		std::vector<rgb_color> colors;
	} cases[] = {
		{"Ice", kThree},
		{"Both", {Rgb(0x12, 0x34, 0x56)}},
		{"Notes", {Rgb(0x12, 0x34, 0x56)}},
	};
	// One plugin takes the cases in turn, so each load also has to replace the palette before it.
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		plugin.TryLoadPalette(c.name);
		EXPECT_STREQ(plugin.CurrentPalette().String(), c.name);
		EXPECT_EQ(PaletteOf(plugin), c.colors);
	}
}


TEST(FlitscopeSettings, DefaultNeverReadsAFileButOtherCasesDo)
{
	AddOnFolder folder;
	// The usual lookup would find these two, but the name "Default" is settled before it. The
	// comparison minds case, so "default" is looked up as a file, and the test needs a file system
	// that tells the two apart.
	folder.AddFile("Default", kOneColor);
	folder.AddFile("Default.txt", kOneColor);
	folder.AddFile("default", kThreeColors);

	StorePalette(folder, "Default");
	FlitscopePlugin plugin(folder.Info());
	EXPECT_EQ(PaletteOf(plugin), BuiltIn());

	plugin.TryLoadPalette("default");
	EXPECT_STREQ(plugin.CurrentPalette().String(), "default");
	EXPECT_EQ(PaletteOf(plugin), kThree);

	// Going back from a file's palette shows that the built-in one is set anew and not merely left
	// in place.
	plugin.TryLoadPalette("Default");
	EXPECT_STREQ(plugin.CurrentPalette().String(), "Default");
	EXPECT_EQ(PaletteOf(plugin), BuiltIn());
}


TEST(FlitscopeSettings, ViewColourIsTheBackgroundUnlessItMatchesTheFrame)
{
	AddOnFolder folder;
	// A file with one colour has no separate background, so it is expected to give yellow just
	// like equal frame and background.
	folder.AddFile("One", kOneColor);
	folder.AddFile("Equal", kTwoEqualColors);
	folder.AddFile("Three", kThreeColors);
	// Frame (16, 32, 48) and background (64, 80, 96) differ, so the second one is the view colour.
	folder.AddFile("Two", "#102030\n#405060\n");

	FlitscopePlugin plugin(folder.Info());
	const rgb_color yellow = make_color(240, 240, 100, 255);
	struct Case {
		const char* name;
		rgb_color expected;
	} cases[] = {
		{"One", yellow},
		{"Equal", yellow},
		{"Three", Rgb(0, 255, 0)},
		{"Two", Rgb(0x40, 0x50, 0x60)},
		{"Default", yellow},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		plugin.TryLoadPalette(c.name);
		EXPECT_STREQ(plugin.CurrentPalette().String(), c.name);
		EXPECT_EQ(plugin.ViewColor(), c.expected);
	}
}


TEST(FlitscopeSettings, SetPaletteMessage)
{
	AddOnFolder folder;
	folder.AddFile("Fire.txt", kThreeColors);
	FlitscopePlugin plugin(folder.Info());

	BMessage choose(kMsgSetPalette);
	choose.AddString("palette", "Fire");
	plugin.MessageReceived(&choose);
	EXPECT_STREQ(plugin.CurrentPalette().String(), "Fire");
	EXPECT_EQ(PaletteOf(plugin), kThree);

	// Without the field, or with it of another type: the built-in palette.
	BMessage bare(kMsgSetPalette);
	plugin.MessageReceived(&bare);
	EXPECT_STREQ(plugin.CurrentPalette().String(), "Default");
	EXPECT_EQ(PaletteOf(plugin), BuiltIn());

	// Chooses "Fire" again, since from "Default" the next message would show no change.
	plugin.MessageReceived(&choose);
	BMessage wrongType(kMsgSetPalette);
	wrongType.AddInt32("palette", 3);
	plugin.MessageReceived(&wrongType);
	EXPECT_STREQ(plugin.CurrentPalette().String(), "Default");
}


TEST(FlitscopeSettings, SetToolTipMessage)
{
	AddOnFolder folder;
	FlitscopePlugin plugin(folder.Info());

	// The steps run in order on one plugin, each starting from the state the last one left; that
	// lets the missing field be tried once while off and once while on.
	struct Step {
		const char* what;
		bool addValue;
		int32 value;
		bool expected;
	} steps[] = {
		{"off", true, 0, false},
		{"missing field keeps off", false, 0, false},
		{"any non-zero is on", true, 5, true},
		{"missing field keeps on", false, 0, true},
		{"negative is on", true, -1, true},
		{"off again", true, 0, false},
	};
	for (const Step& step : steps) {
		SCOPED_TRACE(step.what);
		BMessage message(kMsgSetToolTip);
		// Adds the field a check box sends with its message when invoked.
		if (step.addValue)
			message.AddInt32("be:value", step.value);
		plugin.MessageReceived(&message);
		EXPECT_EQ(plugin.ShowToolTip(), step.expected);
	}

	// A value of another type is not the check box's and is ignored.
	BMessage wrongType(kMsgSetToolTip);
	wrongType.AddBool("be:value", true);
	plugin.MessageReceived(&wrongType);
	EXPECT_FALSE(plugin.ShowToolTip());
}


TEST(FlitscopeSettings, SetTitleStoresTheNameAndOpensOnlyWhenSwitchedOn)
{
	AddOnFolder folder;
	FlitscopePlugin plugin(folder.Info());

	plugin.SetTitle("First Song");
	EXPECT_STREQ(plugin.PlayingTitle().String(), "First Song");
	// The tip is on at first, so a title moves the phase from 0 to 1, where the opening begins.
	EXPECT_EQ(plugin.ExpandPhase(), 1);

	BMessage off(kMsgSetToolTip);
	off.AddInt32("be:value", 0);
	plugin.MessageReceived(&off);
	// NULL counts as an empty title; it is stored although the tip is off, which only stops a new
	// opening.
	plugin.SetTitle(NULL);
	EXPECT_TRUE(plugin.PlayingTitle().IsEmpty());
	// The open cycle is left to finish.
	EXPECT_EQ(plugin.ExpandPhase(), 1);
}


TEST(FlitscopeSettings, RenderAsksForTheSpectrumBeforeItTestsAnything)
{
	// Outside a window the lock can't be taken, so nothing is drawn; the
	// spectrum is asked for all the same.
	AddOnFolder folder;
	FlitscopePlugin plugin(folder.Info());
	// Two shorts for each unit of the length, as in Instance::Filter, which passes 512 for 1024.
	short samples[8] = {};

	EXPECT_EQ(plugin.Render(samples, 4), 0);
	EXPECT_EQ(folder.Controller().SpectrumRequests(), 1);
	EXPECT_EQ(folder.Controller().LastSpectrumBuffer(), samples);
	EXPECT_EQ(folder.Controller().LastSpectrumMode(), 3);
}


// A name from the settings or from a message is joined to the palette
// folder; one that is not a plain entry of it must read nothing.
TEST(FlitscopeSettings, NamesWithASlashReadNoFile)
{
	AddOnFolder folder;
	// What each name would reach if it were joined as it is.
	folder.AddFile("../Outside", kThreeColors);
	// Both spellings the lookup tries exist here, so a fall back to "Default" means the name was
	// turned down, not that the file was missing.
	folder.AddFile("../Outside.txt", kThreeColors);
	folder.AddFile("sub/Inner.txt", kThreeColors);
	const std::string absolute = folder.Root() + "/Outside";

	// A parent path, a subfolder, an absolute path, a trailing slash and a slash alone.
	const char* names[] = {"../Outside", "sub/Inner", absolute.c_str(), "sub/",
		"/"};
	for (const char* name : names) {
		SCOPED_TRACE(std::string("name '") + name + "'");
		// Each name comes in twice, first from the stored settings and then in a message.
		StorePalette(folder, name);
		auto plugin = std::make_unique<FlitscopePlugin>(folder.Info());
		EXPECT_STREQ(plugin->CurrentPalette().String(), "Default");
		EXPECT_EQ(PaletteOf(*plugin), BuiltIn());

		BMessage choose(kMsgSetPalette);
		choose.AddString("palette", name);
		plugin->MessageReceived(&choose);
		EXPECT_STREQ(plugin->CurrentPalette().String(), "Default");
		EXPECT_EQ(PaletteOf(*plugin), BuiltIn());
		plugin.reset();
		EXPECT_STREQ(StoredSettings(folder).palette.String(), "Default");
	}
	// The same folder still serves a plain name.
	StorePalette(folder, "Outside");
	folder.AddFile("Outside", kOneColor);
	FlitscopePlugin plugin(folder.Info());
	EXPECT_STREQ(plugin.CurrentPalette().String(), "Outside");
}


// "", "." and ".." are the folder itself or its parent as they stand, but
// with ".txt" added they are plain files of the palette folder.
TEST(FlitscopeSettings, DotNamesAreFoundWithTxt)
{
	AddOnFolder folder;
	// The name plus ".txt" gives each file: "" gives ".txt", "." gives "..txt" and ".." gives
	// "...txt".
	folder.AddFile(".txt", kOneColor);
	folder.AddFile("..txt", kThreeColors);
	folder.AddFile("...txt", "#0a0b0c\n#102030\n");

	struct Case {
		const char* name;
		std::vector<rgb_color> colors;
	} cases[] = {
		{"", {Rgb(0x12, 0x34, 0x56)}},
		{".", kThree},
		{"..", {Rgb(0x0a, 0x0b, 0x0c), Rgb(0x10, 0x20, 0x30)}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string("name '") + c.name + "'");
		StorePalette(folder, c.name);
		auto plugin = std::make_unique<FlitscopePlugin>(folder.Info());
		EXPECT_STREQ(plugin->CurrentPalette().String(), c.name);
		EXPECT_EQ(PaletteOf(*plugin), c.colors);

		// Leaves the palette first, so that the message has something to change.
		plugin->TryLoadPalette("Default");
		BMessage choose(kMsgSetPalette);
		choose.AddString("palette", c.name);
		plugin->MessageReceived(&choose);
		EXPECT_STREQ(plugin->CurrentPalette().String(), c.name);
		EXPECT_EQ(PaletteOf(*plugin), c.colors);
		plugin.reset();
		// Stored as given, without the ".txt" that was added to find the file.
		EXPECT_STREQ(StoredSettings(folder).palette.String(), c.name);
	}
}
