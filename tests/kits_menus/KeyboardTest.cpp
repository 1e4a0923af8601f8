// Keys typed on the virtual screen: shortcuts of the key menu bar first,
// then the focus view.
#include <Entry.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <Clock.h>
#include <Display.h>
#include <KeyStroke.h>

#include <gtest/gtest.h>

#include "MenuTestSupport.h"

#include <AppDefs.h>

#include <string>
#include <vector>

using BPrivate::Display;
using BPrivate::KeyStroke;


namespace {

// Records what reaches KeyDown. The window's thread adds entries while the test's thread reads
// them, so both sides take the mutex and Typed hands out a copy.
class KeyView : public BView {
public:
	KeyView(BRect frame) : BView(frame, "keys", B_FOLLOW_ALL, B_WILL_DRAW) {}

	std::vector<std::string> Typed() const
	{
		std::lock_guard<std::mutex> lock(fMutex);
		return fTyped;
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		std::lock_guard<std::mutex> lock(fMutex);
		// An entry is the bytes, a slash and the held modifiers as a number, with shift as 1 and
		// command as 2. Shift and N give "N/1". Other modifier bits are masked out so that they
		// cannot upset the comparison.
		fTyped.push_back(std::string(bytes, numBytes) + "/"
			+ std::to_string(modifiers() & (B_COMMAND_KEY | B_SHIFT_KEY)));
	}

private:
	mutable std::mutex fMutex;
	std::vector<std::string> fTyped;
};


// Parses a key name; a misspelt name fails the test here instead of passing as a key that did
// nothing.
KeyStroke
Key(const char* name)
{
	KeyStroke stroke;
	EXPECT_TRUE(KeyStroke::Parse(name, &stroke)) << name;
	return stroke;
}


// Builds a window whose key menu bar has two menus and whose focus is on a KeyView. A typed key
// therefore ends up either as a command in fLog or as an entry in the view.
class KeyboardTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		Display::Default().SetScreenSize(640, 480);
		BPrivate::Clock::Default().SetMode(BPrivate::Clock::kVirtual);
		fWindow = new LoggingWindow(BRect(100, 100, 399, 299), &fLog);
		fBar = new BMenuBar(BRect(0, 0, 299, 19), "bar");
		BMenu* playback = new BMenu("Playback");
		fNext = new BMenuItem("Next", new BMessage('tnxt'), B_RIGHT_ARROW);
		playback->AddItem(fNext);
		fOff = new BMenuItem("Off", new BMessage('toff'), 'O');
		fOff->SetEnabled(false);
		playback->AddItem(fOff);
		// Shares the right arrow with "Next" and differs by shift alone, so choosing between them
		// depends on comparing the modifiers.
		playback->AddItem(new BMenuItem("Back", new BMessage('tbck'),
			B_RIGHT_ARROW, B_SHIFT_KEY));
		fBar->AddItem(playback);
		BMenu* file = new BMenu("File");
		file->AddItem(new BMenuItem("Quit", new BMessage('tqut'), 'Q'));
		fBar->AddItem(file);
		fWindow->AddChild(fBar);
		fWindow->SetKeyMenuBar(fBar);
		fView = new KeyView(BRect(0, 20, 299, 199));
		fWindow->AddChild(fView);
		fView->MakeFocus(true);
		fWindow->Show();
		Display::Default().WaitIdle();
	}

	void TearDown() override
	{
		// Quit must be called with the window locked, and it disposes of the menu bar and the view
		// as well.
		if (fWindow->Lock())
			fWindow->Quit();
		Display::Default().WaitIdle();
	}

	// Waits after each key, so the results are complete and in typing order when a test reads
	// them.
	void Type(const char* name)
	{
		Display::Default().TypeKey(Key(name));
		Display::Default().WaitIdle();
	}

	std::vector<uint32> Commands() const
	{
		std::vector<uint32> whats;
		for (const BMessage& message : fLog.Messages())
			whats.push_back(message.what);
		return whats;
	}

	MessageLog fLog;
	LoggingWindow* fWindow;
	BMenuBar* fBar;
	BMenuItem* fNext;
	BMenuItem* fOff;
	KeyView* fView;
};

}	// namespace


TEST(KeyStroke, NamesAndModifiers)
{
	// A letter without shift gives the small one, however the name is written; shift gives the
	// capital. A plus sign both joins names and is a key itself, so "CTRL++" is command and plus,
	// while "CTRL+" lacks a key and is refused.
	struct Case {
		const char*	name;
		std::string	bytes;
		uint32		modifiers;
	} cases[] = {
		{"SPACE", " ", 0},
		{"n", "n", 0},
		{"N", "n", 0},
		{"shift+n", "N", B_SHIFT_KEY},
		{"CTRL+Q", "q", B_COMMAND_KEY},
		{"Ctrl+Right", "\x1d", B_COMMAND_KEY},
		{"PLUS", "+", 0},
		{"+", "+", 0},
		{"CTRL++", "+", B_COMMAND_KEY},
		{"-", "-", 0},
	};
	for (const Case& c : cases) {
		KeyStroke stroke;
		ASSERT_TRUE(KeyStroke::Parse(c.name, &stroke)) << c.name;
		EXPECT_EQ(stroke.bytes, c.bytes) << c.name;
		EXPECT_EQ(stroke.modifiers & (B_SHIFT_KEY | B_COMMAND_KEY), c.modifiers)
			<< c.name;
	}
	KeyStroke stroke;
	for (const char* bad : {"", "FOO", "HYPER+Q", "ab", "CTRL+"})
		EXPECT_FALSE(KeyStroke::Parse(bad, &stroke)) << bad;
}


TEST_F(KeyboardTest, PlainKeysReachTheFocusViewOnly)
{
	Type("SPACE");
	Type("RIGHT");
	Type("SHIFT+N");
	EXPECT_EQ(fView->Typed(),
		std::vector<std::string>({" /0", "\x1d/0", "N/1"}));
	EXPECT_TRUE(Commands().empty());

	// Without a focus view a key goes nowhere.
	ASSERT_TRUE(fWindow->Lock());
	// Focus belongs to the window, so it is changed under the window's lock, which is released
	// before the next key is typed.
	fView->MakeFocus(false);
	EXPECT_EQ(fWindow->CurrentFocus(), nullptr);
	fWindow->Unlock();
	Type("A");
	EXPECT_EQ(fView->Typed().size(), 3u);
}


TEST_F(KeyboardTest, CommandKeyChoosesTheShortcutAndNotTheView)
{
	Type("CTRL+RIGHT");
	Type("CTRL+SHIFT+RIGHT");
	// The item was made with a capital Q, so this also shows that the case of the letter does not
	// matter.
	Type("CTRL+q");
	EXPECT_EQ(Commands(), std::vector<uint32>({'tnxt', 'tbck', 'tqut'}));

	// A disabled item, or a key no item has, is typed into the view.
	Type("CTRL+O");
	// Still three commands, and both keys show up in the view with modifier 2, so an unused
	// shortcut is passed on and not swallowed.
	Type("CTRL+Z");
	EXPECT_EQ(Commands().size(), 3u);
	EXPECT_EQ(fView->Typed(), std::vector<std::string>({"o/2", "z/2"}));
}


TEST_F(KeyboardTest, ShortcutsWidenTheMenuAndAreAlwaysCommandKeys)
{
	uint32 held = 0;
	EXPECT_EQ(fNext->Shortcut(&held), (char)B_RIGHT_ARROW);
	// The item was created without naming a modifier, yet it reports the command key.
	EXPECT_EQ(held, (uint32)B_COMMAND_KEY);
	BMenuItem plain("Plain", NULL);
	// held still contains the command key from the call above, so the zero checked next shows that
	// it is overwritten even when there is no shortcut.
	EXPECT_EQ(plain.Shortcut(&held), 0);
	EXPECT_EQ(held, 0u);

	// The same menu without shortcuts is narrower by at least their text.
	BMenu with("with");
	with.AddItem(new BMenuItem("Next", NULL, B_RIGHT_ARROW));
	BMenu without("without");
	without.AddItem(new BMenuItem("Next", NULL));
	BWindow* window = new BWindow(BRect(0, 0, 200, 200), "w", B_TITLED_WINDOW,
		0);
	window->AddChild(&with);
	window->AddChild(&without);
	ASSERT_TRUE(window->Lock());
	float extra = with.Bounds().Width() - without.Bounds().Width();
	// The arrow's own text comes on top of "Ctrl+", so the prefix is only a lower limit.
	EXPECT_GE(extra, with.StringWidth("Ctrl+"));
	// Both menus live on the stack. They must leave the window before it quits, or it would delete
	// them as its children.
	window->RemoveChild(&with);
	window->RemoveChild(&without);
	window->Quit();
}


TEST_F(KeyboardTest, DroppedFilesArriveAsRefs)
{
	BMessage message;
	ASSERT_EQ(Display::MakeDropMessage(BPoint(5, 5), {"/tmp", "/"}, &message),
		B_OK);
	EXPECT_EQ(message.what, (uint32)B_SIMPLE_DATA);
	entry_ref ref;
	ASSERT_EQ(message.FindRef("refs", 0, &ref), B_OK);
	// The ref holds the last part of the path, without the folder.
	EXPECT_STREQ(ref.name, "tmp");
	EXPECT_EQ(message.FindRef("refs", 1, &ref), B_OK);
	// Two paths give exactly two refs, so the third index must fail.
	EXPECT_NE(message.FindRef("refs", 2, &ref), B_OK);
	// A path that does not exist makes the call fail instead of giving a message with a dead ref.
	EXPECT_EQ(Display::MakeDropMessage(BPoint(5, 5), {"/no/such/folder/x"},
				  &message),
		B_ENTRY_NOT_FOUND);
	// Nowhere to drop outside every window.
	EXPECT_EQ(Display::Default().DropFiles(BPoint(600, 470), {"/tmp"}),
		B_BAD_VALUE);
}
