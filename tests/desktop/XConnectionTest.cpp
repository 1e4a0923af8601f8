// The pointer question on the connection that puts the pictures: asked
// along with a flush shortly before it is due and answered from there while
// the answer is fresh.

#include "XConnection.h"
#include "XScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <X11/Xlib.h>

namespace {

class XConnectionTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!XScreen::HaveXvfb())
			GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
		std::string error;
		ASSERT_TRUE(fScreen.Start(320, 200, &error)) << error;
		setenv("DISPLAY", fScreen.Name().c_str(), 1);
		fMover = XOpenDisplay(fScreen.Name().c_str());
		ASSERT_NE(nullptr, fMover);
		fConnection = BPrivate::XConnection::Open();
		ASSERT_NE(nullptr, fConnection);
	}

	void TearDown() override
	{
		fConnection.reset();
		if (fMover != nullptr)
			XCloseDisplay(fMover);
	}

	// Done by the server before it returns.
	void MovePointer(int x, int y)
	{
		XWarpPointer(fMover, None, DefaultRootWindow(fMover), 0, 0, 0, 0, x, y);
		XSync(fMover, False);
	}

	BPoint Pointer()
	{
		BPoint where(-1, -1);
		uint32 buttons = 0;
		EXPECT_TRUE(fConnection->Read(&where, &buttons));
		return where;
	}

	XScreen fScreen;
	Display* fMover = nullptr;
	std::unique_ptr<BPrivate::XConnection> fConnection;
};


// Each case sets the rhythm of questions it needs and reads the clock
// around what must happen within the answer's freshness; a case the machine
// was too slow for is tried again.
TEST_F(XConnectionTest, AnswersComeAlongWithAFlushJustBeforeTheNextQuestion)
{
	using namespace std::chrono;
	auto sleep = [](int ms) { std::this_thread::sleep_for(milliseconds(ms)); };
	auto within = [](steady_clock::time_point since, int ms) {
		return steady_clock::now() - since < milliseconds(ms);
	};

	// Nobody asks yet: a flush sends no question, the first one is asked.
	MovePointer(10, 20);
	fConnection->Flush();
	fConnection->Sync();
	MovePointer(11, 21);
	EXPECT_EQ(BPoint(11, 21), Pointer());

	// Asked every 60 ms: a flush 40 ms after a question takes the next one
	// along, and its answer is where the pointer was then, used once.
	bool timely = false;
	for (int attempt = 0; attempt < 5 && !timely; attempt++) {
		Pointer();
		sleep(60);
		Pointer();
		sleep(40);
		const steady_clock::time_point flushed = steady_clock::now();
		MovePointer(30, 40);
		fConnection->Flush();
		fConnection->Sync();
		MovePointer(50, 60);
		BPoint answer = Pointer();
		if (!within(flushed, 30))
			continue;
		timely = true;
		EXPECT_EQ(BPoint(30, 40), answer);
		EXPECT_EQ(BPoint(50, 60), Pointer());
	}
	EXPECT_TRUE(timely) << "the machine never kept up";

	// An answer older than a buffer or two is not used.
	Pointer();
	sleep(30);
	Pointer();
	sleep(10);
	fConnection->Flush();
	fConnection->Sync();
	sleep(60);
	MovePointer(70, 80);
	EXPECT_EQ(BPoint(70, 80), Pointer());

	// Asked every 100 ms: a flush right after a question sends none, as its
	// answer would be stale by the next.
	timely = false;
	for (int attempt = 0; attempt < 5 && !timely; attempt++) {
		Pointer();
		sleep(100);
		const steady_clock::time_point asked = steady_clock::now();
		Pointer();
		MovePointer(90, 100);
		fConnection->Flush();
		fConnection->Sync();
		MovePointer(91, 101);
		BPoint answer = Pointer();
		if (!within(asked, 30))
			continue;
		timely = true;
		EXPECT_EQ(BPoint(91, 101), answer);
	}
	EXPECT_TRUE(timely) << "the machine never kept up";
}

}	// namespace
