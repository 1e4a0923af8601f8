#ifndef TRAYWAVE_FIXTURE_H
#define TRAYWAVE_FIXTURE_H

#include <Entry.h>
#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>

#include <pluginproto.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestController.h"

class BMenu;
class BMenuBar;
class BMenuItem;
class BWindow;

// The add-on as the host sees it: loaded from its built file, reached only
// through get_plugin_list.
plugin_descriptor* TraywaveDescriptor();

struct BoxColors {
	rgb_color		frame[5];
	rgb_color		background;
	rgb_color		barTop;
	rgb_color		barBottom;
};

// One test: a folder holding a stand-in for the add-on file (whose
// neighbouring palette folder the add-on reads), a controller, and
// optionally a main window with a key menu bar.
class TraywaveTest : public testing::Test {
protected:
	virtual	void			SetUp();
	virtual	void			TearDown();

			std::string		PaletteFolder() const;
			void			MakePaletteFolder();
			void			WritePalette(const char* leaf, const std::string& text);

	// The main window: first of the application, a bar with "File" in it.
			void			OpenMainWindow(bool withMenuBar = true);
			void			CloseMainWindow();

			filter_plugin_ops* Instantiate();
			void			Destroy();
			status_t		Filter();

			BMenuItem*		Item() const;
			BMenu*			Palettes() const;
			std::vector<std::string> Labels() const;
			std::string		MarkedLabel() const;

	// Opens the analyzer's menu with a click on its bar item.
			void			OpenPalettes();
	// Clicks the submenu item at the index; the menus close.
			void			ChoosePalette(int32 index);
	// Closes the open menus with a click outside them.
			void			ClickAway();

	// The pixel of the main window's buffer at a point of the bar.
			rgb_color		BarPixel(BPoint where);
	// The box's left-top in the bar: the item's content location.
			BPoint			BoxOrigin();
	// Samples of the box drawn from a full-scale spectrum.
			BoxColors		ReadBox();
	// The samples that a palette gives.
			void			ExpectBox(const rgb_color* palette, int count);

			std::string		fFolder;
			entry_ref		fAddOnRef;
			TestController	fController;
			plugin_info		fInfo;
			void*			fData;
			filter_plugin_ops* fOps;
			bool			fAlive;
			BWindow*		fWindow;
			BMenuBar*		fBar;
			short			fBuffer[1024];
};

rgb_color Color(uint8 red, uint8 green, uint8 blue);
std::ostream& operator<<(std::ostream& stream, const rgb_color& color);

#endif
