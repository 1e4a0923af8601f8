/*
 * Drives a real BFilePanel over a throwaway folder with simulated keys and clicks, then compares
 * the rows, the folder shown and the messages sent with what is expected. SetUp builds the tree
 * and starts a looper as the panel's target; Open makes the panel, and the tests act on it through
 * Type, Click or the panel's own calls. Input is followed by WaitIdle before results are read, and
 * the window is locked while its views are looked at. The target runs on its own thread, so its
 * answers are kept under a mutex and fetched by polling for the number expected.
 */
#include <AppDefs.h>
#include <Clock.h>
#include <Display.h>
#include <Entry.h>
#include <FilePanel.h>
#include <KeyStroke.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>
#include <PanelEntryList.h>
#include <PanelPathLine.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using BPrivate::Display;
using BPrivate::KeyStroke;

namespace {

const uint32 kChosen = 'tCho';

// What the panel sends: the paths of each message's refs, or "cancel".
class Target : public BLooper {
public:
	Target() : BLooper("target") {}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (message->what == B_CANCEL) {
			// A cancel names in old_what the command it stands in for. Without that field old
			// stays 0, and the answer reads "cancel of another", which no test expects.
			int32 old = 0;
			message->FindInt32("old_what", &old);
			fAnswers.push_back(
				old == (int32)kChosen ? "cancel" : "cancel of another");
			return;
		}
		if (message->what != kChosen) {
			BLooper::MessageReceived(message);
			return;
		}
		std::string answer;
		entry_ref ref;
		// FindRef fails past the last index and so ends the loop. Refs to one.wav and two.wav give
		// "one.wav two.wav"; a message without refs still counts, as an empty answer.
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
			BPath path(&ref);
			answer += (answer.empty() ? "" : " ") + fs::path(path.Path())
				.filename().string();
		}
		fAnswers.push_back(answer);
	}

	// The target is a looper of its own: what was sent may still be on
	// its way, for a while.
	std::vector<std::string> Answers(size_t expected)
	{
		// Two hundred rounds of 10 ms, about two seconds; after that whatever has come is
		// returned, so a missing answer is a mismatch and not a hang. With 0 expected the first
		// look is enough and nothing is waited for.
		for (int i = 0; i < 200; i++) {
			{
				// Held for the look only: the looper needs the mutex to add an answer during the
				// sleep.
				std::lock_guard<std::mutex> lock(fMutex);
				if (fAnswers.size() >= expected)
					break;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		std::lock_guard<std::mutex> lock(fMutex);
		return fAnswers;
	}

private:
	std::mutex fMutex;
	std::vector<std::string> fAnswers;
};


// Only .wav files, and every folder.
class WavFilter : public BRefFilter {
public:
	// Goes by name and type alone: .hidden.wav and broken.wav would pass here, so the panel itself
	// has to keep them out of the rows.
	bool Filter(const entry_ref* ref, BNode*, struct stat* info,
		const char*) override
	{
		return S_ISDIR(info->st_mode)
			|| fs::path(ref->name).extension() == ".wav";
	}
};


class FilePanelTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		Display::Default().SetScreenSize(800, 600);
		BPrivate::Clock::Default().SetMode(BPrivate::Clock::kVirtual);
		char folder[] = "/tmp/orphix-panel-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		fFolder = folder;
		// In this order because create_directory makes one level only: "a" has to exist before
		// "a/inner".
		for (const char* name : {"b", "a", "a/inner"})
			fs::create_directory(fFolder / name);
		// In plain character order "10 x.wav" comes before "2 x.wav", so a list sorted that way
		// would be told from one in natural order.
		for (const char* name : {"10 x.wav", "2 x.wav", "notes.txt",
				 ".hidden.wav", "a/one.wav", "a/two.wav", "a/three.wav"})
			std::ofstream(fFolder / name) << "x";
		fs::create_symlink(fFolder / "gone", fFolder / "broken.wav");
		fTarget = new Target;
		fTarget->Run();
	}

	void TearDown() override
	{
		// The panel goes first, while the looper it sends to still exists. Quit needs the looper
		// locked and deletes it, so fTarget is not to be used after that.
		fPanel.reset();
		Display::Default().WaitIdle();
		if (fTarget->Lock())
			fTarget->Quit();
		fs::remove_all(fFolder);
	}

	// A failed ASSERT in here returns from this helper only; callers wrap it in
	// ASSERT_NO_FATAL_FAILURE to stop the test as well.
	void Open(uint32 flavors, bool multiple = true)
	{
		BMessenger target(fTarget);
		BMessage message(kChosen);
		entry_ref start;
		ASSERT_EQ(get_ref_for_path(fFolder.c_str(), &start), B_OK);
		fPanel.reset(new BFilePanel(B_OPEN_PANEL, &target, &start, flavors,
			multiple, &message, &fFilter));
		fPanel->Show();
		Display::Default().WaitIdle();
	}

	// Call it with the window locked, and keep the lock while using the list. It is NULL if no
	// view of that name and type is there.
	BPrivate::PanelEntryList* List()
	{
		return dynamic_cast<BPrivate::PanelEntryList*>(
			fPanel->Window()->FindView("entries"));
	}

	std::vector<std::string> Rows()
	{
		std::vector<std::string> rows;
		if (!fPanel->Window()->Lock())
			return rows;
		for (int32 i = 0; i < List()->CountRows(); i++) {
			const BPrivate::PanelEntryList::Row& row = List()->RowAt(i);
			rows.push_back(row.name + (row.folder ? "/" : ""));
		}
		fPanel->Window()->Unlock();
		return rows;
	}

	std::string Shown()
	{
		entry_ref ref;
		fPanel->GetPanelDirectory(&ref);
		BPath path(&ref);
		return path.Path() != NULL ? path.Path() : "";
	}

	// Takes strokes parted by single spaces. "DOWN ENTER" gives "DOWN" from 0 to 4, then "ENTER"
	// from 5, where no space is found and start moves to the end. The wait after each stroke lets
	// the next one act on its finished result.
	void Type(const char* keys)
	{
		std::string all = keys;
		size_t start = 0;
		while (start < all.size()) {
			size_t end = all.find(' ', start);
			std::string name = all.substr(start, end - start);
			KeyStroke stroke;
			ASSERT_TRUE(KeyStroke::Parse(name.c_str(), &stroke)) << name;
			Display::Default().TypeKey(stroke);
			Display::Default().WaitIdle();
			start = end == std::string::npos ? all.size() : end + 1;
		}
	}

	// The middle of a named view of the panel, on the screen.
	BPoint Middle(const char* name)
	{
		// Only the position leaves this method; the lock is given back before the caller clicks,
		// as the window's thread needs it to handle the click.
		BPoint where;
		if (fPanel->Window()->Lock()) {
			BView* view = fPanel->Window()->FindView(name);
			BRect frame = view->ConvertToScreen(view->Bounds());
			where = BPoint((frame.left + frame.right) / 2,
				(frame.top + frame.bottom) / 2);
			fPanel->Window()->Unlock();
		}
		return where;
	}

	void Click(BPoint where)
	{
		Display::Default().Click(where);
		Display::Default().WaitIdle();
	}

	fs::path fFolder;
	Target* fTarget = nullptr;
	// Lent to the panel by address. Members are destroyed in reverse order, so the filter outlives
	// the panel declared after it.
	WavFilter fFilter;
	std::unique_ptr<BFilePanel> fPanel;
};

}	// namespace


TEST_F(FilePanelTest, ListsFoldersFirstInNaturalOrderAsTheFilterAsks)
{
	ASSERT_NO_FATAL_FAILURE(Open(B_FILE_NODE));
	EXPECT_EQ(Rows(),
		(std::vector<std::string>{"a/", "b/", "2 x.wav", "10 x.wav"}));
	EXPECT_EQ(Shown(), fFolder.string());
	EXPECT_EQ(fPanel->Window()->Title(), std::string("Open"));
	EXPECT_TRUE(fPanel->IsShowing());
}


TEST_F(FilePanelTest, KeysGoDownAndUpAndChooseSeveralFiles)
{
	ASSERT_NO_FATAL_FAILURE(Open(B_FILE_NODE));
	// Enter on a folder goes in; Backspace comes back to it, selected.
	Type("DOWN ENTER");
	EXPECT_EQ(Shown(), (fFolder / "a").string());
	EXPECT_EQ(Rows(),
		(std::vector<std::string>{"inner/", "one.wav", "three.wav",
			"two.wav"}));
	Type("BACKSPACE");
	EXPECT_EQ(Shown(), fFolder.string());
	ASSERT_TRUE(fPanel->Window()->Lock());
	EXPECT_EQ(List()->Selection(), std::vector<int32>{0});
	fPanel->Window()->Unlock();
	EXPECT_TRUE(fTarget->Answers(0).empty());

	// A folder among the files chosen is not one of them.
	Type("ENTER DOWN SHIFT+DOWN ENTER");
	// In "a" the first DOWN takes inner/ and SHIFT+DOWN adds one.wav; of these two only the file
	// is sent.
	EXPECT_EQ(fTarget->Answers(1), std::vector<std::string>{"one.wav"});
	fPanel->Show();
	Display::Default().WaitIdle();
	Type("DOWN DOWN SHIFT+DOWN SHIFT+DOWN ENTER");
	// Shown again with nothing selected, two DOWNs reach one.wav and the shifted ones add the next
	// two rows. The refs come in row order.
	EXPECT_EQ(fTarget->Answers(2),
		(std::vector<std::string>{"one.wav", "one.wav three.wav two.wav"}));
	EXPECT_FALSE(fPanel->IsShowing());

	// Shown again, it is where it was and lists what came meanwhile.
	std::ofstream(fFolder / "a" / "four.wav") << "x";
	fPanel->Show();
	Display::Default().WaitIdle();
	EXPECT_EQ(Shown(), (fFolder / "a").string());
	EXPECT_EQ(Rows().size(), 5u);
}


TEST_F(FilePanelTest, ClicksSelectDoubleClickOpensAndTheButtonChooses)
{
	ASSERT_NO_FATAL_FAILURE(Open(B_FILE_NODE));
	// Where the rows are does not change while the folder has so few.
	std::vector<BPoint> rows;
	ASSERT_TRUE(fPanel->Window()->Lock());
	for (int32 i = 0; i < 2; i++) {
		// Taken once in screen coordinates and used again after the folder changes: row 0 is "a/"
		// at first and "inner/" once inside.
		BRect frame = List()->ConvertToScreen(List()->ItemFrame(i));
		rows.push_back(BPoint(frame.left + 20, (frame.top + frame.bottom) / 2));
	}
	fPanel->Window()->Unlock();
	auto row = [&](int32 index) { return rows[index]; };
	// One click only selects, also on a folder.
	Click(row(0));
	EXPECT_EQ(Shown(), fFolder.string());
	Click(row(0));
	EXPECT_EQ(Shown(), (fFolder / "a").string());
	EXPECT_TRUE(fTarget->Answers(0).empty());

	// The button on one folder goes in; on a file it chooses.
	Click(row(0));
	Click(Middle("default"));
	EXPECT_EQ(Shown(), (fFolder / "a" / "inner").string());
	Click(Middle("parent"));
	Click(row(1));
	Click(Middle("default"));
	EXPECT_EQ(fTarget->Answers(1), std::vector<std::string>{"one.wav"});
}


TEST_F(FilePanelTest, FolderPanelChoosesFoldersAndShowsNoFiles)
{
	ASSERT_NO_FATAL_FAILURE(Open(B_DIRECTORY_NODE, false));
	EXPECT_EQ(Rows(), (std::vector<std::string>{"a/", "b/"}));
	// Nothing selected: the folder shown; then the one selected.
	Click(Middle("default"));
	// Choosing has hidden the panel, so it is shown again for the second choice.
	fPanel->Show();
	Display::Default().WaitIdle();
	Type("DOWN DOWN");
	Click(Middle("default"));
	EXPECT_EQ(fTarget->Answers(2),
		(std::vector<std::string>{fFolder.filename().string(), "b"}));
}


TEST_F(FilePanelTest, EscapeTheButtonOrClosingCancels)
{
	ASSERT_NO_FATAL_FAILURE(Open(B_FILE_NODE));
	Type("DOWN ESCAPE");
	EXPECT_FALSE(fPanel->IsShowing());
	fPanel->Show();
	Display::Default().WaitIdle();
	Click(Middle("cancel"));
	fPanel->Show();
	Display::Default().WaitIdle();
	fPanel->Window()->PostMessage(B_QUIT_REQUESTED);
	Display::Default().WaitIdle();
	EXPECT_EQ(fTarget->Answers(3),
		(std::vector<std::string>{"cancel", "cancel", "cancel"}));
	EXPECT_FALSE(fPanel->IsShowing());
}


TEST_F(FilePanelTest, AFolderThatWentAwayIsLeftForTheNearestThere)
{
	ASSERT_NO_FATAL_FAILURE(Open(B_FILE_NODE));
	Type("DOWN ENTER DOWN ENTER");
	ASSERT_EQ(Shown(), (fFolder / "a" / "inner").string());
	// Takes away both the folder shown and its parent, so the panel has to climb two levels to
	// find one that exists.
	fs::remove_all(fFolder / "a");
	fPanel->Refresh();
	EXPECT_EQ(Shown(), fFolder.string());
	EXPECT_EQ(Rows().front(), "b/");
	// One that cannot be opened (gone since it was listed) is said, and
	// the panel stays.
	fs::create_directory(fFolder / "soon");
	fPanel->Refresh();
	ASSERT_TRUE(fPanel->Window()->Lock());
	EXPECT_TRUE(List()->SelectName("soon"));
	fPanel->Window()->Unlock();
	// Removed behind the panel's back, with no Refresh: the row is still listed and selected when
	// ENTER tries to open it.
	fs::remove(fFolder / "soon");
	Type("ENTER");
	EXPECT_EQ(Shown(), fFolder.string());
	ASSERT_TRUE(fPanel->Window()->Lock());
	BView* line = fPanel->Window()->FindView("folder");
	EXPECT_STREQ(static_cast<BPrivate::PanelPathLine*>(line)->Text(),
		"soon/ cannot be opened");
	fPanel->Window()->Unlock();
	// Not a folder: the panel stays where it is.
	fPanel->SetPanelDirectory((fFolder / "2 x.wav").c_str());
	EXPECT_EQ(Shown(), fFolder.string());
}
