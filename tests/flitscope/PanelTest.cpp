// The settings panel in a window of its own, forwarding to a live analyzer.

#include <gtest/gtest.h>

#include <CheckBox.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Window.h>

#include <algorithm>
#include <set>
#include <string.h>
#include <string>
#include <vector>

#include "FlitscopePlugin.h"
#include "Instance.h"
#include "PaletteMenuItem.h"


namespace {

// Keeps two windows apart: the analyzer's, which lives as long as fInstance, and the panel's,
// which owns fPanel once it is added. Each has its own lock and thread, so a choice in one reaches
// the other as a message and must be waited for. fInstance is declared after fFolder and so
// destroyed before it.
class FlitscopePanelTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		UseVirtualClock();
		fFolder.AddFile("Fire.txt", kThreeColors);
		// Has no colour line and so must not appear in the menu, which leaves "Default", "Fire"
		// and "Ice".
		fFolder.AddFile("notes", "no colours here\n");
		fFolder.AddFile("Ice", kOneColor);
	}

	void TearDown() override
	{
		ClosePanel();
	}

	void StorePalette(const char* name)
	{
		BMessage settings;
		settings.AddString("FLS:Palette", name);
		fFolder.Controller().SetPreference("Flitscope", settings);
	}

	// Shows the panel as the host does: in a window of its own.
	void ShowPanel(BView* panel)
	{
		ASSERT_NE(panel, nullptr);
		fPanel = panel;
		fPanelWindow = new BWindow(BRect(300, 100, 500, 250), "Flitscope Settings",
			B_TITLED_WINDOW, 0);
		fPanelWindow->Lock();
		// The window owns the panel from here and deletes it when it quits.
		fPanelWindow->AddChild(panel);
		fPanelWindow->Unlock();
		fPanelWindow->Show();
	}

	void ClosePanel()
	{
		if (fPanelWindow == NULL)
			return;
		// Quit needs the lock and deletes the window with its views, so both pointers are cleared
		// and a second call does nothing.
		fPanelWindow->Lock();
		fPanelWindow->Quit();
		fPanelWindow = NULL;
		fPanel = NULL;
	}

	BMenu* Menu()
	{
		// The caller holds the panel window's lock. Gives NULL when no such field is found.
		BMenuField* field = dynamic_cast<BMenuField*>(fPanel->FindView("palette"));
		return field != NULL ? field->Menu() : NULL;
	}

	BCheckBox* CheckBox()
	{
		return dynamic_cast<BCheckBox*>(fPanel->FindView("useTT"));
	}

	std::vector<std::string> Labels()
	{
		std::vector<std::string> labels;
		// Copies the labels under the lock, so the list stays good after it is released. A missing
		// menu gives the same empty list as one without items.
		fPanelWindow->Lock();
		BMenu* menu = Menu();
		for (int32 i = 0; menu != NULL && i < menu->CountItems(); i++)
			labels.push_back(menu->ItemAt(i)->Label());
		fPanelWindow->Unlock();
		return labels;
	}

	// Invokes an item or the check box as the user would, and waits until
	// the analyzer has had what the panel forwarded.
	void Choose(const char* label)
	{
		fPanelWindow->Lock();
		BMenuItem* item = Menu()->FindItem(label);
		ASSERT_NE(item, nullptr) << label;
		// What the menu does with a chosen item; Invoke is the item's own.
		static_cast<BInvoker*>(item)->Invoke();
		// Released before Settle, whose waiting needs the window's thread to run.
		fPanelWindow->Unlock();
		Settle();
	}

	void Settle()
	{
		// The panel goes first, as handling its messages is what sends new ones to the analyzer;
		// the other way round those could still be on their way.
		fPanelWindow->_Sync();
		if (fAnalyzerWindow != NULL)
			fAnalyzerWindow->_Sync();
	}

	void Start()
	{
		fInstance = std::make_unique<Instance>(fFolder);
		ASSERT_TRUE(fInstance->View()->LockLooper());
		// Remembered so that Settle can reach the window without the view; Stop clears it because
		// the window closes with the instance.
		fAnalyzerWindow = fInstance->View()->Window();
		fInstance->View()->UnlockLooper();
	}

	void Stop()
	{
		fInstance.reset();
		fAnalyzerWindow = NULL;
	}

	BString AnalyzerPalette()
	{
		BString name;
		if (fInstance->View()->LockLooper()) {
			// Copied while locked; an empty name is also what comes back when the lock can't be
			// had.
			name = fInstance->View()->CurrentPalette();
			fInstance->View()->UnlockLooper();
		}
		return name;
	}

	bool AnalyzerToolTip()
	{
		bool on = false;
		if (fInstance->View()->LockLooper()) {
			on = fInstance->View()->ShowToolTip();
			fInstance->View()->UnlockLooper();
		}
		return on;
	}

	AddOnFolder fFolder;
	std::unique_ptr<Instance> fInstance;
	BWindow* fAnalyzerWindow = NULL;
	BWindow* fPanelWindow = NULL;
	BView* fPanel = NULL;
};

}	// namespace


TEST_F(FlitscopePanelTest, ListsDefaultThenEveryPaletteFile)
{
	StorePalette("Fire");
	Start();
	ShowPanel(fInstance->Configure());

	std::vector<std::string> labels = Labels();
	ASSERT_EQ(labels.size(), 3u);
	EXPECT_EQ(labels[0], "Default");
	// Compared as a set, since the order of directory entries is not fixed.
	EXPECT_EQ(std::set<std::string>(labels.begin() + 1, labels.end()),
		(std::set<std::string>{"Fire", "Ice"}));

	fPanelWindow->Lock();
	BMenu* menu = Menu();
	EXPECT_STREQ(fPanel->Name(), "Flitscope Prefs");
	EXPECT_TRUE(menu->IsRadioMode());
	EXPECT_TRUE(menu->IsLabelFromMarked());
	BMenuItem* marked = menu->FindMarked();
	ASSERT_NE(marked, nullptr);
	EXPECT_STREQ(marked->Label(), "Fire");
	BMenuField* field = dynamic_cast<BMenuField*>(fPanel->FindView("palette"));
	ASSERT_NE(field->MenuItem(), nullptr);
	EXPECT_STREQ(field->MenuItem()->Label(), "Fire");
	EXPECT_STREQ(field->Label(), "Palette: ");

	PaletteMenuItem* fire = dynamic_cast<PaletteMenuItem*>(
		menu->FindItem("Fire"));
	ASSERT_NE(fire, nullptr);
	int colors = 0;
	EXPECT_NE(fire->Palette(&colors), nullptr);
	EXPECT_EQ(colors, 3);
	PaletteMenuItem* builtIn = dynamic_cast<PaletteMenuItem*>(
		menu->FindItem("Default"));
	ASSERT_NE(builtIn, nullptr);
	EXPECT_NE(builtIn->Palette(&colors), nullptr);
	EXPECT_EQ(colors, 8);
	EXPECT_FALSE(builtIn->IsMarked());

	BCheckBox* box = CheckBox();
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->Value(), B_CONTROL_ON);
	EXPECT_STREQ(box->Label(), "Show tooltip on song change");
	EXPECT_TRUE(box->IsEnabled());
	fPanelWindow->Unlock();
}


TEST_F(FlitscopePanelTest, WithTheBuiltInPaletteDefaultIsMarked)
{
	// A file that is listed as "Default" too, but is not what is in use.
	fFolder.AddFile("Default.txt", kOneColor);
	BMessage settings;
	// Only the tool tip is stored; with no palette name the built-in one is used.
	settings.AddBool("FLS:ToolTip", false);
	fFolder.Controller().SetPreference("Flitscope", settings);
	Start();
	ShowPanel(fInstance->Configure());

	fPanelWindow->Lock();
	BMenu* menu = Menu();
	ASSERT_EQ(menu->CountItems(), 4);
	// Compared by pointer, as two items carry the label "Default" and only the first stands for
	// the palette in use.
	EXPECT_EQ(menu->FindMarked(), menu->ItemAt(0));
	for (int32 i = 1; i < menu->CountItems(); i++)
		EXPECT_FALSE(menu->ItemAt(i)->IsMarked()) << menu->ItemAt(i)->Label();
	BMenuField* field = dynamic_cast<BMenuField*>(fPanel->FindView("palette"));
	EXPECT_STREQ(field->MenuItem()->Label(), "Default");
	EXPECT_EQ(CheckBox()->Value(), B_CONTROL_OFF);
	fPanelWindow->Unlock();
}


TEST_F(FlitscopePanelTest, ChoicesReachTheAnalyzer)
{
	// A file named Default.txt is a second "Default" that still means the
	// built-in palette.
	fFolder.AddFile("Default.txt", kOneColor);
	Start();
	ShowPanel(fInstance->Configure());
	ASSERT_EQ(Labels().size(), 4u);

	Choose("Ice");
	EXPECT_STREQ(AnalyzerPalette().String(), "Ice");
	// FindItem returns the first match, so this is the built-in entry at index 0, not the file's.
	Choose("Default");
	EXPECT_STREQ(AnalyzerPalette().String(), "Default");
	Choose("Fire");
	EXPECT_STREQ(AnalyzerPalette().String(), "Fire");

	fPanelWindow->Lock();
	BMenu* menu = Menu();
	BMenuItem* fileDefault = menu->ItemAt(menu->CountItems() - 1);
	// Starts at 1 to pass over the built-in entry; the last item is only a valid starting value,
	// and the assertion below checks the label.
	for (int32 i = 1; i < menu->CountItems(); i++) {
		if (strcmp(menu->ItemAt(i)->Label(), "Default") == 0)
			fileDefault = menu->ItemAt(i);
	}
	ASSERT_STREQ(fileDefault->Label(), "Default");
	static_cast<BInvoker*>(fileDefault)->Invoke();
	fPanelWindow->Unlock();
	Settle();
	EXPECT_STREQ(AnalyzerPalette().String(), "Default");
	if (fInstance->View()->LockLooper()) {
		int colors = 0;
		fInstance->View()->Palette(&colors);
		// The name can't tell the two apart, but the count can: eight colours built in, one in the
		// file.
		EXPECT_EQ(colors, 8);
		fInstance->View()->UnlockLooper();
	}

	fPanelWindow->Lock();
	// SetValue only changes the box; Invoke sends the message, with the new value in it.
	CheckBox()->SetValue(B_CONTROL_OFF);
	CheckBox()->Invoke();
	fPanelWindow->Unlock();
	Settle();
	EXPECT_FALSE(AnalyzerToolTip());

	fPanelWindow->Lock();
	CheckBox()->SetValue(B_CONTROL_ON);
	CheckBox()->Invoke();
	fPanelWindow->Unlock();
	Settle();
	EXPECT_TRUE(AnalyzerToolTip());

	// What the panel chose is what the instance stores.
	Stop();
	BMessage stored;
	ASSERT_TRUE(fFolder.Controller().GetPreference("Flitscope", &stored));
	const char* palette = NULL;
	stored.FindString("FLS:Palette", &palette);
	EXPECT_STREQ(palette, "Default");
}


TEST_F(FlitscopePanelTest, WithoutAPaletteFolderTheMenuIsEmpty)
{
	AddOnFolder bare(false);
	// Start is not used, as it takes fFolder. The other folder is local, so the instance has to be
	// reset before the test returns.
	fInstance = std::make_unique<Instance>(bare);
	ShowPanel(fInstance->Configure());
	EXPECT_TRUE(Labels().empty());
	fPanelWindow->Lock();
	BMenuField* field = dynamic_cast<BMenuField*>(fPanel->FindView("palette"));
	EXPECT_STREQ(field->MenuItem()->Label(), "Palette");
	EXPECT_TRUE(CheckBox()->IsEnabled());
	fPanelWindow->Unlock();
	fInstance.reset();
}


TEST_F(FlitscopePanelTest, EachRequestGivesANewPanel)
{
	Start();
	BView* first = fInstance->Configure();
	BView* second = fInstance->Configure();
	EXPECT_NE(first, second);
	// Never added to a window, so nothing else owns it.
	delete second;
	ShowPanel(first);
	EXPECT_EQ(Labels().size(), 3u);
}


TEST_F(FlitscopePanelTest, PanelOutlivingItsAnalyzerIsHarmless)
{
	Start();
	ShowPanel(fInstance->Configure());
	Stop();

	// Both kinds of choice go nowhere, quietly.
	Choose("Fire");
	fPanelWindow->Lock();
	CheckBox()->SetValue(B_CONTROL_OFF);
	CheckBox()->Invoke();
	fPanelWindow->Unlock();
	Settle();
	// The one store comes from Stop; choices made afterwards add none.
	EXPECT_EQ(fFolder.Controller().StoreCount(), 1);
}


TEST_F(FlitscopePanelTest,
	PanelAttachedAfterItsAnalyzerWentShowsNothingToChoose)
{
	Start();
	// Made while the analyzer lives but attached only after it went: the state at attachment
	// decides what the panel shows.
	BView* panel = fInstance->Configure();
	Stop();
	ShowPanel(panel);

	EXPECT_TRUE(Labels().empty());
	fPanelWindow->Lock();
	EXPECT_FALSE(CheckBox()->IsEnabled());
	EXPECT_FALSE(Menu()->IsEnabled());
	fPanelWindow->Unlock();
}


// A file named ".txt" is listed with an empty name, and that name finds it
// again with ".txt" added.
TEST_F(FlitscopePanelTest, DotTxtPaletteIsChosenAndDrawn)
{
	fFolder.AddFile(".txt", kThreeColors);
	Start();
	ShowPanel(fInstance->Configure());
	std::vector<std::string> labels = Labels();
	ASSERT_EQ(std::count(labels.begin(), labels.end(), ""), 1);

	Choose("");
	EXPECT_STREQ(AnalyzerPalette().String(), "");
	// Silence leaves only frame and background in the box, so (1, 1) shows the second colour of
	// the file rather than a bar.
	fFolder.Controller().SetAllMagnitudes(0);
	ASSERT_EQ(fInstance->Filter(), 0);
	EXPECT_EQ(fInstance->PixelAt(0, 0), 0xffff0000u) << "red frame";
	EXPECT_EQ(fInstance->PixelAt(1, 1), 0xff00ff00u) << "green background";

	Stop();
	BMessage stored;
	ASSERT_TRUE(fFolder.Controller().GetPreference("Flitscope", &stored));
	const char* name = NULL;
	ASSERT_EQ(stored.FindString("FLS:Palette", &name), B_OK);
	EXPECT_STREQ(name, "");
}
