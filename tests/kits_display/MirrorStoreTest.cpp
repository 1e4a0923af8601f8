#include <MirrorStore.h>

#include <DisplayWindow.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using BPrivate::DisplayWindow;
using BPrivate::MirrorStore;
using BPrivate::WindowMirror;

namespace {

// A window not yet shown, as the store hears of it; nothing asks it more.
class StandInWindow final : public DisplayWindow {
public:
	BWindow* Window() const override { return nullptr; }
	BMessenger Messenger() const override { return BMessenger(); }
	BRect Frame() const override { return BRect(0, 0, 3, 1); }
	const char* Title() const override { return "mirrored"; }
	window_look Look() const override { return B_NO_BORDER_WINDOW_LOOK; }
	window_feel Feel() const override { return B_NORMAL_WINDOW_FEEL; }
	uint32 Flags() const override { return 0; }
	void GetSizeLimits(float limits[4]) const override
	{
		std::fill(limits, limits + 4, 0.0f);
	}
	bool IsShown() const override { return false; }
	bool IsHidden() const override { return false; }
	bool IsMenuWindow() const override { return false; }
	void MovedByDesktop(float, float) override {}
	void ResizedByDesktop(float, float) override {}
};


class MirrorStoreTest : public testing::Test {
protected:
	void SetUp() override
	{
		fStore.SetWake([this] { fWakes++; });
		fStore.Add(fWindow);
	}

	// What a serve leaves behind for a window shown on the desktop and
	// put into directly: its pixels may then go up from its own thread.
	std::shared_ptr<WindowMirror> Serve(bool direct = true)
	{
		std::lock_guard<std::mutex> presenting(fStore.PresentLock());
		MirrorStore::Mirrors gone;
		MirrorStore::Mirrors touched;
		fStore.TakeForServe(gone, touched);
		for (std::shared_ptr<WindowMirror>& mirror : touched) {
			mirror->sdl = reinterpret_cast<SDL_Window*>(mirror.get());
			mirror->shownNow = true;
			mirror->direct = direct;
			mirror->w = 4;
			mirror->h = 2;
			mirror->frameDamage.clear();
		}
		return touched.empty() ? nullptr : touched[0];
	}

	bool TakeFresh(MirrorStore::Mirrors* touched)
	{
		std::lock_guard<std::mutex> presenting(fStore.PresentLock());
		return fStore.TakeFreshPixels(*touched);
	}

	bool Damage(uint32 value, BRect area)
	{
		std::vector<uint32> bits(8, value);
		return fStore.Damage(fWindow, bits.data(), 4, 2, area);
	}

	MirrorStore fStore;
	StandInWindow fStandIn;
	DisplayWindow* fWindow = &fStandIn;
	int fWakes = 0;
};

}	// namespace

// One wake until the main thread has served, however much is asked.
TEST_F(MirrorStoreTest, WakesOnceUntilServed)
{
	fStore.Wake();
	fStore.Wake();
	EXPECT_EQ(1, fWakes);
	Serve();
	fStore.Wake();
	EXPECT_EQ(2, fWakes);
}


// Nested holds: what was asked meanwhile comes out at the last release,
// a wake before a show, since the main thread then shows the pixels too.
TEST_F(MirrorStoreTest, HoldsKeepWhatWasAskedForTheLastRelease)
{
	struct Case {
		bool wake;
		bool show;
		MirrorStore::Released released;
	} cases[] = {
		{false, false, MirrorStore::kNothingAsked},
		{false, true, MirrorStore::kShowAsked},
		{true, false, MirrorStore::kWakeAsked},
		{true, true, MirrorStore::kWakeAsked},
	};
	for (const Case& test : cases) {
		Serve();
		const int wakes = fWakes;
		EXPECT_EQ(MirrorStore::kNothingAsked, fStore.Hold(true));
		EXPECT_EQ(MirrorStore::kNothingAsked, fStore.Hold(true));
		if (test.wake)
			fStore.Wake();
		if (test.show) {
			EXPECT_TRUE(fStore.KeepShowForRelease());
		}
		EXPECT_EQ(MirrorStore::kNothingAsked, fStore.Hold(false));
		EXPECT_EQ(test.released, fStore.Hold(false));
		EXPECT_EQ(wakes, fWakes);
		EXPECT_FALSE(fStore.KeepShowForRelease());
		// A release without a hold is not counted.
		EXPECT_EQ(MirrorStore::kNothingAsked, fStore.Hold(false));
	}
}


// A window's thread takes only new pixels of windows already up, when
// nothing else waits; anything else stays for the main thread, whole.
TEST_F(MirrorStoreTest, PresentsHereOnlyNewPixelsOfWindowsAlreadyUp)
{
	MirrorStore::Mirrors touched;
	// New: the window is not on the desktop yet.
	EXPECT_TRUE(Damage(1, BRect(0, 0, 3, 1)));
	EXPECT_FALSE(TakeFresh(&touched));
	std::shared_ptr<WindowMirror> mirror = Serve();
	ASSERT_TRUE(mirror != nullptr);
	EXPECT_EQ(std::vector<uint32>(8, 1), mirror->frameBits);

	// Only the damaged pixels change; the rest keep what was shown.
	EXPECT_TRUE(Damage(2, BRect(1, 1, 2, 1)));
	ASSERT_TRUE(TakeFresh(&touched));
	ASSERT_EQ(1u, touched.size());
	EXPECT_EQ(mirror, touched[0]);
	EXPECT_EQ((std::vector<uint32>{1, 1, 1, 1, 1, 2, 2, 1}), mirror->frameBits);
	EXPECT_EQ(std::vector<BRect>{BRect(1, 1, 2, 1)}, mirror->frameDamage);
	touched.clear();

	// Damage outside the window is no damage.
	EXPECT_FALSE(Damage(3, BRect(5, 0, 9, 1)));

	struct Case {
		const char* what;
		std::function<void()> make;
	} cases[] = {
		{"a change", [this] { fStore.Change(fWindow); }},
		{"a wake", [this] { fStore.Wake(); }},
		{"a hold", [this] { fStore.Hold(true); }},
		{"a new size",
			[this] {
				std::vector<uint32> bits(6, 4);
				fStore.Damage(fWindow, bits.data(), 3, 2, BRect(0, 0, 2, 1));
			}},
		{"a window gone", [this] { fStore.Remove(fWindow); }},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		Damage(5, BRect(0, 0, 0, 0));
		test.make();
		EXPECT_FALSE(TakeFresh(&touched));
		EXPECT_TRUE(touched.empty());
		fStore.Hold(false);
		Serve();
	}
}


TEST_F(MirrorStoreTest, WindowsPutThroughSdlAreTheMainThreadsAlone)
{
	Serve(false);
	EXPECT_TRUE(Damage(7, BRect(0, 0, 0, 0)));
	MirrorStore::Mirrors touched;
	EXPECT_FALSE(TakeFresh(&touched));
	EXPECT_TRUE(touched.empty());
}
