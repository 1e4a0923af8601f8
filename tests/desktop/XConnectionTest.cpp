// The pointer question on the connection that puts the pictures: asked
// along with a flush and answered from there while the answer is fresh.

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


TEST_F(XConnectionTest, AnswersComeFromTheLastFlushWhileFreshElseAtOnce)
{
	// Nobody asked yet: a flush sends no question, the first one is asked.
	MovePointer(10, 20);
	fConnection->Flush();
	MovePointer(11, 21);
	EXPECT_EQ(BPoint(11, 21), Pointer());

	// Asked after: the next flush takes the question along, and its answer
	// is where the pointer was then.
	MovePointer(30, 40);
	fConnection->Flush();
	fConnection->Sync();
	MovePointer(50, 60);
	EXPECT_EQ(BPoint(30, 40), Pointer());
	// That answer is used once.
	EXPECT_EQ(BPoint(50, 60), Pointer());

	// An answer older than a buffer or two is not used.
	fConnection->Flush();
	fConnection->Sync();
	std::this_thread::sleep_for(std::chrono::milliseconds(60));
	MovePointer(70, 80);
	EXPECT_EQ(BPoint(70, 80), Pointer());

	// Flushes without questions in between: each asks again, the answer is
	// the latest flush's.
	MovePointer(90, 100);
	fConnection->Flush();
	std::this_thread::sleep_for(std::chrono::milliseconds(10));
	MovePointer(91, 101);
	fConnection->Flush();
	fConnection->Sync();
	MovePointer(92, 102);
	EXPECT_EQ(BPoint(91, 101), Pointer());
}

}	// namespace
