#include "PrivateBus.h"
#include "StandInPortal.h"
#include "session/PortalFileChooser.h"
#include "session/SessionBus.h"

#include <Entry.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

const uint32 kChosen = 'tCho';
const uint32 kUnavailable = 'tNon';

// "chosen" and the leaves of the refs, or "unavailable", for each message.
class Answers : public BLooper {
public:
	Answers() : BLooper("answers") {}

	void MessageReceived(BMessage* message) override
	{
		std::string answer;
		if (message->what == kUnavailable)
			answer = "unavailable";
		else if (message->what == kChosen) {
			answer = "chosen";
			entry_ref ref;
			for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
				answer += std::string(" ") + ref.name;
		} else {
			// Other messages go to the base class and return here, so they are not counted as
			// answers.
			BLooper::MessageReceived(message);
			return;
		}
		std::lock_guard<std::mutex> lock(fLock);
		fAnswers.push_back(answer);
	}

	// Polls every 10 ms for about five seconds, then returns whatever has come, even if that is
	// fewer than count. Callers therefore check the size or the content.
	std::vector<std::string> Wait(size_t count)
	{
		for (int i = 0; i < 500; i++) {
			{
				// Held for the check alone: MessageReceived() needs the lock during the sleep, and
				// the mutex cannot be taken twice by the copy below.
				std::lock_guard<std::mutex> lock(fLock);
				if (fAnswers.size() >= count)
					break;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		std::lock_guard<std::mutex> lock(fLock);
		return fAnswers;
	}

private:
	std::mutex fLock;
	std::vector<std::string> fAnswers;
};


class PortalChooser : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fBus.IsRunning()) << "dbus-daemon did not start";
		std::string error;
		fConnection = SessionBus::ConnectTo(fBus.Address(), error);
		ASSERT_TRUE(fConnection) << error;
		char folder[] = "/tmp/orphix-portal-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		fFolder = folder;
		fAnswers = new Answers;
		fAnswers->Run();
	}

	void TearDown() override
	{
		// The chooser was built on *fConnection, so it goes first. The looper goes last, as the
		// chooser's messenger points at it.
		fChooser.reset();
		fConnection.reset();
		// Quit() wants the looper locked and deletes it, hence the raw pointer and no delete.
		if (fAnswers->Lock())
			fAnswers->Quit();
		fs::remove_all(fFolder);
	}

	std::string Uri(const std::string& leaf) const
	{
		return "file://" + fFolder + "/" + leaf;
	}

	void Ask(FileChooser::Purpose purpose = FileChooser::kFiles)
	{
		// Built at the first question and kept, so later questions in a test go through the same
		// chooser.
		if (!fChooser)
			fChooser.reset(new PortalFileChooser(*fConnection));
		fChooser->Choose(purpose, "x11:2a", BMessenger(fAnswers),
			BMessage(kChosen), BMessage(kUnavailable));
	}

	PrivateBus fBus;
	std::unique_ptr<SessionBus> fConnection;
	std::unique_ptr<PortalFileChooser> fChooser;
	std::string fFolder;
	Answers* fAnswers = nullptr;
};

}	// namespace


TEST_F(PortalChooser, EachAnswerOfTheDesktopAsTheWindowShouldHearIt)
{
	StandInPortal portal;
	std::string error;
	ASSERT_TRUE(portal.Start(fBus.Address(), &error)) << error;
	// What follows a question that should send nothing is a choice, which
	// must then come first.
	struct Case {
		const char*				what;
		StandInPortal::Answer	answer;
		const char*				heard;
	} cases[] = {
		{"files, the first found at the foretold path",
			{0, {Uri("a.wav"), Uri("b%20c.flac")}}, "chosen a.wav b c.flac"},
		{"a cancel", {1, {}}, NULL},
		{"ended by the desktop", {2, {}}, NULL},
		{"nothing chosen", {0, {}}, NULL},
		{"other schemes and computers left out",
			{0,
				{"https://example.invalid/x.mp3", "file://nas.example/x.wav",
					"file://localhost" + fFolder + "/d.ogg"}},
			"chosen d.ogg"},
		{"an older portal's own path", {0, {Uri("e.wav")}, true},
			"chosen e.wav"},
	};
	size_t heard = 0;
	for (const Case& c : cases) {
		portal.Queue(c.answer);
		Ask();
		// A cancel puts two questions but raises heard by one. A message sent for the cancel would
		// be counted in place of "chosen next.wav" and fail the comparison.
		if (c.heard == NULL) {
			portal.Queue({0, {Uri("next.wav")}});
			Ask();
		}
		heard++;
		std::vector<std::string> answers = fAnswers->Wait(heard);
		ASSERT_EQ(answers.size(), heard) << c.what;
		EXPECT_EQ(answers.back(), c.heard != NULL ? c.heard : "chosen next.wav")
			<< c.what;
	}

	std::vector<StandInPortal::Question> questions = portal.Questions();
	ASSERT_FALSE(questions.empty());
	EXPECT_EQ(questions[0].parent, "x11:2a");
	EXPECT_EQ(questions[0].title, "Open");
	EXPECT_TRUE(questions[0].multiple);
	EXPECT_FALSE(questions[0].directory);
	EXPECT_TRUE(questions[0].filters);
	portal.Queue({0, {"file://" + fFolder}});
	Ask(FileChooser::kFolder);
	EXPECT_EQ(fAnswers->Wait(heard + 1).back(),
		"chosen " + fs::path(fFolder).filename().string());
	questions = portal.Questions();
	EXPECT_EQ(questions.back().title, "Add Folder");
	EXPECT_FALSE(questions.back().multiple);
	EXPECT_TRUE(questions.back().directory);
	EXPECT_FALSE(questions.back().filters);
}


TEST_F(PortalChooser, NoPortalOnTheBusIsSaidAtOnce)
{
	// Wait() would accept an answer after four seconds; the clock makes anything from two seconds
	// on a failure.
	auto asked = std::chrono::steady_clock::now();
	Ask();
	EXPECT_EQ(fAnswers->Wait(1), std::vector<std::string>{"unavailable"});
	EXPECT_LT(std::chrono::steady_clock::now() - asked,
		std::chrono::seconds(2));
}


TEST_F(PortalChooser, AQuestionStillOpenWhenTheChooserGoesSendsNothing)
{
	StandInPortal portal;
	std::string error;
	ASSERT_TRUE(portal.Start(fBus.Address(), &error)) << error;
	portal.Queue({0, {}, false, true});
	Ask();
	// The question must have reached the portal before the chooser goes, or nothing would be open.
	for (int i = 0; i < 200 && portal.Questions().empty(); i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	ASSERT_EQ(portal.Questions().size(), 1u);
	fChooser.reset();
	// Time for a stray message to arrive, since Wait(0) does not wait at all.
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	EXPECT_TRUE(fAnswers->Wait(0).empty());
}
