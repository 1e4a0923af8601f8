// Behaviour the kits share with the platform, one case at a time.

#include <Application.h>
#include <Directory.h>
#include <Display.h>
#include <Entry.h>
#include <Looper.h>
#include <Menu.h>
#include <MenuItem.h>
#include <MenuWindow.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Polls for up to two seconds.
template <typename Condition>
bool
Eventually(Condition condition)
{
	// The condition is called many times over, so it must be cheap and harmless to repeat. The
	// call after the loop catches one that came true during the last sleep.
	for (int i = 0; i < 2000; i++) {
		if (condition())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return condition();
}


class RecordingLooper : public BLooper {
public:
	RecordingLooper() : BLooper("recorder") {}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		// Kept as a copy, because the looper deletes the message once it has been handled.
		fMessages.push_back(*message);
	}

	// Hands out a copy of the list, so the test can read it without the lock while the looper goes
	// on receiving.
	std::vector<BMessage> Messages()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fMessages;
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fMessages;
};


class TempFolder {
public:
	TempFolder()
	{
		// An array and not a pointer to a literal: mkdtemp writes the name it chose over the X's.
		char pattern[] = "/tmp/kits-platform-XXXXXX";
		fPath = mkdtemp(pattern);
	}

	~TempFolder() { std::filesystem::remove_all(fPath); }

	const std::string& Path() const { return fPath; }

private:
	std::string fPath;
};

}	// namespace


TEST(KitBehaviour, RadioModeLeavesMarksAndOffEndsLabelFromMarked)
{
	BMenu menu("Palette");
	BMenuItem* a = new BMenuItem("A", NULL);
	BMenuItem* b = new BMenuItem("B", NULL);
	menu.AddItem(a);
	menu.AddItem(b);
	// Both are marked while radio mode is off, so neither mark clears the other. Turning the mode
	// on later must not tidy them up.
	a->SetMarked(true);
	b->SetMarked(true);

	menu.SetRadioMode(true);
	EXPECT_TRUE(a->IsMarked());
	EXPECT_TRUE(b->IsMarked());

	menu.SetLabelFromMarked(true);
	EXPECT_TRUE(menu.IsRadioMode());
	// Label from marked was never switched off by itself; leaving radio mode has to take it along.
	menu.SetRadioMode(false);
	EXPECT_FALSE(menu.IsRadioMode());
	EXPECT_FALSE(menu.IsLabelFromMarked());
}


TEST(KitBehaviour, InvokedItemIsMarkedAndNamesItsSender)
{
	RecordingLooper* target = new RecordingLooper;
	target->Run();
	BWindow* window = new BWindow(BRect(0, 0, 99, 99), "menus", B_TITLED_WINDOW,
		0);
	BMenu* menu = new BMenu("Palette");
	BMenuItem* first = new BMenuItem("First", new BMessage('tInv'));
	BMenuItem* second = new BMenuItem("Second", new BMessage('tInv'));
	menu->AddItem(first);
	menu->AddItem(second);
	menu->SetTargetForItems(BMessenger(target));
	ASSERT_TRUE(window->Lock());
	window->AddChild(menu);

	// Not in radio mode: invoking marks nothing.
	EXPECT_EQ(static_cast<BInvoker*>(first)->Invoke(), B_OK);
	EXPECT_FALSE(first->IsMarked());

	menu->SetRadioMode(true);
	first->SetMarked(true);
	const bigtime_t before = system_time();
	// Called through BInvoker, where Invoke is public, while BMenuItem has it protected. The call
	// is virtual, so the item's own version runs, with its marking.
	EXPECT_EQ(static_cast<BInvoker*>(second)->Invoke(), B_OK);
	EXPECT_TRUE(second->IsMarked());
	EXPECT_FALSE(first->IsMarked());

	// A disabled item is neither sent nor marked.
	first->SetEnabled(false);
	EXPECT_LT(static_cast<BInvoker*>(first)->Invoke(), 0);
	EXPECT_FALSE(first->IsMarked());
	window->Unlock();

	// The target handles messages on its own thread; its list is read only once _Sync has come
	// back.
	ASSERT_EQ(target->_Sync(), B_OK);
	std::vector<BMessage> messages = target->Messages();
	// One message from First before radio mode and one from Second; the refused call on the
	// disabled item added none. Index 1 is therefore Second's.
	ASSERT_EQ(messages.size(), 2u);
	const BMessage& sent = messages[1];
	int64 when = 0;
	EXPECT_EQ(sent.FindInt64("when", &when), B_OK);
	EXPECT_GE(when, before);
	void* source = NULL;
	EXPECT_EQ(sent.FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, second);
	int32 index = -1;
	EXPECT_EQ(sent.FindInt32("index", &index), B_OK);
	EXPECT_EQ(index, 1);
	BMessenger sender;
	ASSERT_EQ(sent.FindMessenger("be:sender", &sender), B_OK);
	BLooper* looper = NULL;
	// Target returns the handler and gives its looper through the argument: the sender is the
	// menu, living in the window's looper.
	EXPECT_EQ(sender.Target(&looper), menu);
	EXPECT_EQ(looper, window);

	ASSERT_TRUE(window->Lock());
	// Quit wants the lock held and deletes the window, and with it the attached menu and its
	// items.
	window->Quit();
	target->Lock();
	target->Quit();
}


namespace {

// The flags belong to the test and not to the looper, since they are read after the looper has
// been deleted.
class QuittingLooper : public BLooper {
public:
	QuittingLooper(std::atomic<bool>* returned, std::atomic<bool>* deleted)
		:
		BLooper("quitter"),
		fReturned(returned),
		fDeleted(deleted)
	{
	}

	~QuittingLooper() override { fDeleted->store(true); }

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'tQut') {
			Quit();
			// Reached only if Quit comes back, which the test expects not to happen.
			fReturned->store(true);
		}
	}

private:
	std::atomic<bool>* fReturned;
	std::atomic<bool>* fDeleted;
};

}	// namespace


TEST(KitBehaviour, QuitOnTheLoopersOwnThreadDoesNotReturn)
{
	std::atomic<bool> returned(false);
	std::atomic<bool> deleted(false);
	QuittingLooper* looper = new QuittingLooper(&returned, &deleted);
	looper->Run();
	BMessenger messenger(looper);
	ASSERT_TRUE(Eventually([&] { return looper->Thread() > 0; }));
	// Linux lists the threads of a process here by their ids, so the end of the thread can be seen
	// from outside. The path is built now because the looper is gone by the time it is needed.
	const std::string task = "/proc/self/task/"
		+ std::to_string(looper->Thread());
	ASSERT_TRUE(std::filesystem::exists(task));

	ASSERT_EQ(messenger.SendMessage('tQut'), B_OK);
	ASSERT_TRUE(Eventually([&] { return deleted.load(); }));
	EXPECT_FALSE(returned.load());
	EXPECT_TRUE(Eventually([&] { return !std::filesystem::exists(task); }))
		<< "the looper's thread ends";
	EXPECT_EQ(messenger.SendMessage('late'), B_BAD_HANDLER);
}


namespace {

class HideCountingWindow : public BWindow {
public:
	HideCountingWindow(std::atomic<int>* hides, std::atomic<bool>* hiddenWhenDeleted)
		:
		BWindow(BRect(0, 0, 19, 19), "hider", B_TITLED_WINDOW, 0),
		fHides(hides),
		fHiddenWhenDeleted(hiddenWhenDeleted)
	{
	}

	// Runs before BWindow's own destructor, so IsHidden still answers from a whole window.
	~HideCountingWindow() override { fHiddenWhenDeleted->store(IsHidden()); }

	void Hide() override
	{
		(*fHides)++;
		BWindow::Hide();
	}

private:
	std::atomic<int>* fHides;
	std::atomic<bool>* fHiddenWhenDeleted;
};

}	// namespace


TEST(KitBehaviour, ShowAndHideNestAndQuitHidesFirst)
{
	std::atomic<int> hides(0);
	std::atomic<bool> hiddenWhenDeleted(false);
	HideCountingWindow* window = new HideCountingWindow(&hides,
		&hiddenWhenDeleted);
	EXPECT_TRUE(window->IsHidden()) << "before the first Show";

	// Hidden once more before it is shown: Show runs it, but it stays hidden.
	window->Hide();
	// A new window counts as hidden once and the extra Hide makes it two; this Show takes one back
	// and leaves one, though the window's thread now runs.
	window->Show();
	EXPECT_TRUE(window->IsHidden());
	EXPECT_GT(window->Thread(), 0);

	// Starts with one hide outstanding. Two shows go one beyond visible, so the first hide only
	// uses up the extra show and the second one hides; a single show then brings the window back.
	struct Step {
		bool show;
		bool hidden;
	} steps[] = {
		{true, false},
		{true, false},
		{false, false},
		{false, true},
		{true, false},
	};
	for (const Step& step : steps) {
		if (step.show)
			window->Show();
		else
			window->Hide();
		EXPECT_EQ(window->IsHidden(), step.hidden);
	}

	// Forgets the hides made by the steps above. The window is visible here, so a count of one or
	// more afterwards comes from Quit calling the overridden Hide.
	hides = 0;
	ASSERT_TRUE(window->Lock());
	window->Quit();
	EXPECT_GE(hides.load(), 1);
	EXPECT_TRUE(hiddenWhenDeleted.load());
}


TEST(KitBehaviour, ApplicationCountsNoMenuWindows)
{
	BApplication app("application/x-vnd.kits-platform");
	BPrivate::Display& display = BPrivate::Display::Default();
	// The checks below are relative to this count, so windows already there do not upset them.
	const int32 before = app.CountWindows();

	BWindow* menuWindow = new BPrivate::MenuWindow(BRect(0, 0, 9, 9), NULL);
	BWindow* window = new BWindow(BRect(0, 0, 9, 9), "plain", B_TITLED_WINDOW,
		0);
	EXPECT_EQ(display.CountWindows(), before + 2);
	EXPECT_EQ(app.CountWindows(), before + 1);
	for (int32 i = 0; i < app.CountWindows(); i++)
		EXPECT_NE(app.WindowAt(i), menuWindow) << i;
	// The menu window was made first and would have taken this index if the application listed it.
	EXPECT_EQ(app.WindowAt(before), window);
	EXPECT_EQ(app.WindowAt(before + 1), nullptr);

	menuWindow->Lock();
	menuWindow->Quit();
	window->Lock();
	window->Quit();
}


TEST(KitBehaviour, ContainsAcceptsAnyNodeUnlessTold)
{
	TempFolder root;
	std::ofstream(root.Path() + "/file") << "x";
	mkdir((root.Path() + "/folder").c_str(), 0755);
	ASSERT_EQ(symlink("file", (root.Path() + "/link").c_str()), 0);
	BDirectory directory(root.Path().c_str());
	ASSERT_EQ(directory.InitCheck(), B_OK);

	// Links are not followed: "link" leads to a file and still fails as B_FILE_NODE. Flags add up,
	// so a node has to match one of those given.
	struct Case {
		const char* name;
		int32 flags;
		bool contained;
	} cases[] = {
		{"file", B_ANY_NODE, true},
		{"folder", B_ANY_NODE, true},
		{"link", B_ANY_NODE, true},
		{"file", B_FILE_NODE, true},
		{"folder", B_FILE_NODE, false},
		{"link", B_FILE_NODE, false},
		{"link", B_SYMLINK_NODE, true},
		{"folder", B_DIRECTORY_NODE, true},
		{"file", B_DIRECTORY_NODE | B_SYMLINK_NODE, false},
		{"missing", B_ANY_NODE, false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(directory.Contains(c.name, c.flags), c.contained)
			<< c.name << " flags " << c.flags;
	EXPECT_TRUE(directory.Contains("folder")) << "any node by default";
}


// A ref is its folder's device and inode and a name: it leads back to the
// folder while that is where it was, and nowhere else once it has moved.
TEST(KitBehaviour, RefFindsItsFolderByNodeOnly)
{
	TempFolder root;
	const std::string folder = root.Path() + "/add-ons";
	mkdir(folder.c_str(), 0755);
	std::ofstream(folder + "/Flit") << "x";

	entry_ref ref;
	ASSERT_EQ(get_ref_for_path((folder + "/Flit").c_str(), &ref), B_OK);
	// Made by hand from its three parts, as a peer would send it.
	entry_ref copy(ref.device, ref.directory, ref.name);
	BPath path(&copy);
	ASSERT_EQ(path.InitCheck(), B_OK);
	EXPECT_EQ(std::string(path.Path()), folder + "/Flit");

	// Another folder now at the old path is not the ref's.
	ASSERT_EQ(rename(folder.c_str(), (root.Path() + "/moved").c_str()), 0);
	// The moved folder still exists and keeps its inode, so the new one is sure to get another,
	// although its path and the file in it look the same.
	mkdir(folder.c_str(), 0755);
	std::ofstream(folder + "/Flit") << "y";
	EXPECT_EQ(BEntry(&copy).InitCheck(), B_ENTRY_NOT_FOUND);
}
