/*
 * Drives the add-on the way a host does: loads it, creates an instance, passes buffers to its
 * filter and clicks through its menus on the test display. SetUp makes a temporary folder with a
 * small file named Traywave, and Instantiate hands that file's ref and the controller over in
 * fInfo. The instance cookie fData doubles as the bar item, from which the menu helpers and the
 * box readers start. OpenMainWindow comes before Instantiate where a test needs the bar, and
 * OpenPalettes before ChoosePalette. The click helpers read frames under a lock and release it
 * before clicking.
 */
#include "TraywaveFixture.h"

#include <Application.h>
#include <Display.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <SeparatorItem.h>
#include <Window.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>


namespace {

class Application : public testing::Environment {
public:
	void SetUp() override
	{
		fApplication = new BApplication("application/x-vnd.test-traywave");
	}

	void TearDown() override
	{
		delete fApplication;
	}

private:
	BApplication* fApplication;
};

testing::Environment* const sApplication = testing::AddGlobalTestEnvironment(
	new Application);


// ContentLocation is the menu system's; naming it through a class of our own
// yields a member pointer that works on any item.
class ContentAccess : public BMenuItem {
public:
	static BPoint Of(BMenuItem* item)
	{
		return (item->*(&ContentAccess::ContentLocation))();
	}
};

}	// namespace


plugin_descriptor*
TraywaveDescriptor()
{
	// The static initialiser runs once, so the library is loaded for the first test and stays
	// loaded; a failed load is remembered as NULL too.
	static plugin_descriptor* descriptor = [] {
		void* library = dlopen(TRAYWAVE_ADDON, RTLD_NOW | RTLD_LOCAL);
		if (library == NULL)
			return (plugin_descriptor*)NULL;
		op_get_plugin_list list = (op_get_plugin_list)dlsym(library,
			"get_plugin_list");
		return list != NULL ? list()[0] : (plugin_descriptor*)NULL;
	}();
	return descriptor;
}


rgb_color
Color(uint8 red, uint8 green, uint8 blue)
{
	return make_color(red, green, blue, 255);
}


std::ostream&
operator<<(std::ostream& stream, const rgb_color& color)
{
	return stream << "(" << (int)color.red << ", " << (int)color.green << ", "
				  << (int)color.blue << ", " << (int)color.alpha << ")";
}


void
TraywaveTest::SetUp()
{
	ASSERT_NE(TraywaveDescriptor(), nullptr) << dlerror();

	char folder[] = "/tmp/traywave-test-XXXXXX";
	// mkdtemp replaces the Xs in the array itself, so the name is copied to fFolder only
	// afterwards.
	ASSERT_NE(mkdtemp(folder), nullptr);
	fFolder = folder;
	std::ofstream(fFolder + "/Traywave") << "add-on";
	ASSERT_EQ(get_ref_for_path((fFolder + "/Traywave").c_str(), &fAddOnRef),
		B_OK);

	fInfo.controller = &fController;
	fInfo.ref = &fAddOnRef;
	fData = NULL;
	fOps = NULL;
	fAlive = false;
	fWindow = NULL;
	fBar = NULL;
	// The ramp leaves the range of short at i = 886, where 886 * 37 = 32782 wraps to -32754, so
	// the buffer holds both signs.
	for (size_t i = 0; i < sizeof(fBuffer) / sizeof(fBuffer[0]); i++)
		fBuffer[i] = (short)(i * 37);
}


void
TraywaveTest::TearDown()
{
	if (fAlive)
		Destroy();
	CloseMainWindow();
	std::error_code ignored;
	std::filesystem::remove_all(fFolder, ignored);
}


std::string
TraywaveTest::PaletteFolder() const
{
	return fFolder + "/(GlintPalettes)";
}


void
TraywaveTest::MakePaletteFolder()
{
	std::filesystem::create_directory(PaletteFolder());
}


void
TraywaveTest::WritePalette(const char* leaf, const std::string& text)
{
	MakePaletteFolder();
	std::ofstream(PaletteFolder() + "/" + leaf) << text;
}


void
TraywaveTest::OpenMainWindow(bool withMenuBar)
{
	// BRect edges are inclusive: 40 to 339 and 30 to 129 make a content area of 300 by 100 pixels,
	// as wide as the bar.
	fWindow = new BWindow(BRect(40, 30, 339, 129), "Main", B_TITLED_WINDOW, 0);
	if (withMenuBar) {
		fBar = new BMenuBar(BRect(0, 0, 299, 19), "menubar");
		fBar->AddItem(new BMenuItem("File", NULL));
		fWindow->AddChild(fBar);
		fWindow->SetKeyMenuBar(fBar);
	}
	fWindow->Show();
	BPrivate::Display::Default().WaitIdle();
}


void
TraywaveTest::CloseMainWindow()
{
	if (fWindow == NULL)
		return;
	// Quit needs the lock and deletes the window with its views, so fBar would dangle after it and
	// is cleared as well.
	if (fWindow->Lock())
		fWindow->Quit();
	fWindow = NULL;
	fBar = NULL;
}


filter_plugin_ops*
TraywaveTest::Instantiate()
{
	void* result = TraywaveDescriptor()->Instantiate_Plugin(&fData, NULL, NULL,
		0, &fInfo);
	fAlive = true;
	fOps = static_cast<filter_plugin_ops*>(result);
	// The bar lays out and repaints its new item on its own thread; a box
	// drawn before that would be painted over.
	BPrivate::Display::Default().WaitIdle();
	return fOps;
}


void
TraywaveTest::Destroy()
{
	TraywaveDescriptor()->Destroy_Plugin(NULL, fData);
	fAlive = false;
}


status_t
TraywaveTest::Filter()
{
	return fOps->Filter(fData, fBuffer, 512, NULL);
}


BMenuItem*
TraywaveTest::Item() const
{
	// A cast from a void pointer adjusts nothing, so the cookie has to be the address of the
	// BMenuItem itself.
	return static_cast<BMenuItem*>(fData);
}


BMenu*
TraywaveTest::Palettes() const
{
	return Item()->Submenu();
}


std::vector<std::string>
TraywaveTest::Labels() const
{
	std::vector<std::string> labels;
	for (int32 i = 0; i < Palettes()->CountItems(); i++) {
		BMenuItem* item = Palettes()->ItemAt(i);
		// The type is tested before the label, because a file named .txt gives a real item whose
		// label is also empty.
		if (dynamic_cast<BSeparatorItem*>(item) != NULL)
			labels.push_back("---");
		else
			labels.push_back(item->Label() != NULL ? item->Label() : "<none>");
	}
	return labels;
}


std::string
TraywaveTest::MarkedLabel() const
{
	BMenuItem* marked = Palettes()->FindMarked();
	return marked != NULL ? marked->Label() : "<none>";
}


static BPoint
Center(BRect frame)
{
	return BPoint((frame.left + frame.right) / 2,
		(frame.top + frame.bottom) / 2);
}


void
TraywaveTest::OpenPalettes()
{
	fWindow->Lock();
	BPoint where = fBar->ConvertToScreen(Center(Item()->Frame()));
	fWindow->Unlock();
	BPrivate::Display::Default().Click(where);
	BPrivate::Display::Default().WaitIdle();
}


void
TraywaveTest::ChoosePalette(int32 index)
{
	BMenu* palettes = Palettes();
	ASSERT_TRUE(palettes->LockLooper()) << "the palettes menu is not open";
	BPoint where = palettes->ConvertToScreen(
		Center(palettes->ItemAt(index)->Frame()));
	palettes->UnlockLooper();
	BPrivate::Display::Default().Click(where);
	BPrivate::Display::Default().WaitIdle();
}


void
TraywaveTest::ClickAway()
{
	fWindow->Lock();
	BPoint where = fWindow->ConvertToScreen(BPoint(150, 80));
	fWindow->Unlock();
	BPrivate::Display::Default().Click(where);
	BPrivate::Display::Default().WaitIdle();
}


rgb_color
TraywaveTest::BarPixel(BPoint where)
{
	fWindow->Lock();
	BPoint inWindow = fBar->ConvertToParent(where);
	int32 x = (int32)(inWindow.x + 0.5f);
	int32 y = (int32)(inWindow.y + 0.5f);
	// A point outside the buffer keeps this 0 and reads as transparent black, which equals no
	// opaque palette colour.
	uint32 pixel = 0;
	if (x >= 0 && y >= 0 && x < fWindow->_BitsWidth()
		&& y < fWindow->_BitsHeight())
		pixel = fWindow->_Bits()[y * fWindow->_BitsWidth() + x];
	fWindow->Unlock();
	// The pixel is packed as alpha, red, green, blue from the top byte: 0xff102030 gives (16, 32,
	// 48, 255).
	return make_color((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff,
		pixel >> 24);
}


BPoint
TraywaveTest::BoxOrigin()
{
	fWindow->Lock();
	BPoint origin = ContentAccess::Of(Item());
	fWindow->Unlock();
	return origin;
}


BoxColors
TraywaveTest::ReadBox()
{
	// With every magnitude at full scale, bar 5 reaches only level 9, so
	// its column shows background at the top of the inner area.
	BPoint origin = BoxOrigin();
	BoxColors colors;
	colors.frame[0] = BarPixel(origin);
	colors.frame[1] = BarPixel(origin + BPoint(33, 0));
	colors.frame[2] = BarPixel(origin + BPoint(0, 15));
	colors.frame[3] = BarPixel(origin + BPoint(33, 15));
	colors.frame[4] = BarPixel(origin + BPoint(17, 15));
	// The frame is one pixel wide, so in the 34 by 16 box the inner area runs from (1, 1) to (32,
	// 14).
	colors.background = BarPixel(origin + BPoint(1 + 5, 1));
	colors.barTop = BarPixel(origin + BPoint(1, 1));
	colors.barBottom = BarPixel(origin + BPoint(32, 14));
	return colors;
}


void
TraywaveTest::ExpectBox(const rgb_color* palette, int count)
{
	BoxColors colors = ReadBox();
	for (const rgb_color& frame : colors.frame)
		EXPECT_EQ(frame, palette[0]);
	// A palette of 3 colours gives index 2 for both bar samples, one of 8 gives 2 and 7, and one
	// of 20 stops at 15 for the bottom. With a single colour the background is a fixed grey and
	// both bar samples use index 0.
	EXPECT_EQ(colors.background,
		count >= 2 ? palette[1] : Color(158, 158, 158));
	EXPECT_EQ(colors.barTop, palette[count > 2 ? 2 : count - 1]);
	EXPECT_EQ(colors.barBottom, palette[count - 1 < 15 ? count - 1 : 15]);
}
