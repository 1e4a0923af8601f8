#ifndef PIXEL_FIXTURE_H
#define PIXEL_FIXTURE_H

#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A window that is never shown: drawing goes straight into its buffer under
// the lock the test holds, and the pixels are read back from there.
class PixelTest : public ::testing::Test {
protected:
	static constexpr uint32 kWhite = 0xffffffffu;

	void SetUp() override
	{
		fWindow = new BWindow(BRect(100, 50, 149, 79), "pixels",
			B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
		fView = new BView(BRect(0, 0, 49, 29), "canvas", B_FOLLOW_NONE, 0);
		fWindow->AddChild(fView);
		ASSERT_TRUE(fWindow->Lock());
		Clear();
	}

	void TearDown() override
	{
		fWindow->Quit();
	}

	void Clear(uint32 value = kWhite)
	{
		std::fill(fWindow->_Bits(),
			fWindow->_Bits() + fWindow->_BitsWidth() * fWindow->_BitsHeight(),
			value);
	}

	uint32 Pixel(int32 x, int32 y)
	{
		return fWindow->_Bits()[y * fWindow->_BitsWidth() + x];
	}

	// Every pixel that differs from the background, as "x,y" strings.
	std::vector<std::string> Changed(uint32 background = kWhite)
	{
		std::vector<std::string> result;
		for (int32 y = 0; y < fWindow->_BitsHeight(); y++) {
			for (int32 x = 0; x < fWindow->_BitsWidth(); x++) {
				if (Pixel(x, y) != background)
					result.push_back(std::to_string(x) + "," + std::to_string(y));
			}
		}
		return result;
	}

	// The bounding box of the changed pixels; invalid when nothing changed.
	BRect ChangedBox(uint32 background = kWhite)
	{
		BRect box;
		bool any = false;
		for (int32 y = 0; y < fWindow->_BitsHeight(); y++) {
			for (int32 x = 0; x < fWindow->_BitsWidth(); x++) {
				if (Pixel(x, y) == background)
					continue;
				if (!any)
					box.Set(x, y, x, y);
				box = box | BRect(x, y, x, y);
				any = true;
			}
		}
		return box;
	}

	BWindow* fWindow;
	BView* fView;
};

#endif
