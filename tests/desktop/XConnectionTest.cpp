// The pointer question on the connection that puts the pictures: asked
// along with a flush shortly before it is due and answered from there while
// the answer is fresh.

#include "XConnection.h"
#include "XScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include <X11/Xlib.h>

namespace {

class XConnectionTest : public ::testing::Test {
public:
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


// Asks every intervalMs, then, waitMs after the last question, moves the
// pointer to first, flushes, moves it to then and asks: the answer, or
// nothing when the machine took longer than the answer stays fresh (the
// case is tried again then, five times at most).
std::optional<BPoint>
AskAfterFlush(XConnectionTest* test, int intervalMs, int waitMs, BPoint first,
	BPoint then)
{
	using namespace std::chrono;
	for (int attempt = 0; attempt < 5; attempt++) {
		test->Pointer();
		std::this_thread::sleep_for(milliseconds(intervalMs));
		test->Pointer();
		std::this_thread::sleep_for(milliseconds(waitMs));
		const steady_clock::time_point flushed = steady_clock::now();
		test->MovePointer((int)first.x, (int)first.y);
		test->fConnection->Flush();
		test->fConnection->Sync();
		test->MovePointer((int)then.x, (int)then.y);
		BPoint answer = test->Pointer();
		if (steady_clock::now() - flushed < milliseconds(30))
			return answer;
	}
	return std::nullopt;
}


TEST_F(XConnectionTest, AnswersComeAlongWithAFlushJustBeforeTheNextQuestion)
{
	// Nobody asks yet: a flush sends no question, the first one is asked.
	MovePointer(10, 20);
	fConnection->Flush();
	fConnection->Sync();
	MovePointer(11, 21);
	EXPECT_EQ(BPoint(11, 21), Pointer());

	// Asked every 60 ms: a flush 40 ms after a question takes the next one
	// along, and its answer is where the pointer was then, used once.
	std::optional<BPoint> answer = AskAfterFlush(this, 60, 40, BPoint(30, 40),
		BPoint(50, 60));
	ASSERT_TRUE(answer.has_value()) << "the machine never kept up";
	EXPECT_EQ(BPoint(30, 40), *answer);
	EXPECT_EQ(BPoint(50, 60), Pointer());

	// Asked every 100 ms: a flush right after a question sends none, as its
	// answer would be stale by the next.
	answer = AskAfterFlush(this, 100, 0, BPoint(90, 100), BPoint(91, 101));
	ASSERT_TRUE(answer.has_value()) << "the machine never kept up";
	EXPECT_EQ(BPoint(91, 101), *answer);

	// An answer older than a buffer or two is not used.
	Pointer();
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	Pointer();
	std::this_thread::sleep_for(std::chrono::milliseconds(10));
	fConnection->Flush();
	fConnection->Sync();
	std::this_thread::sleep_for(std::chrono::milliseconds(60));
	MovePointer(70, 80);
	EXPECT_EQ(BPoint(70, 80), Pointer());
}

}	// namespace
