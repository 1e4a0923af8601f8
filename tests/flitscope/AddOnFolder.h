#ifndef ADD_ON_FOLDER_H
#define ADD_ON_FOLDER_H

#include <Entry.h>
#include <GraphicsDefs.h>

#include <pluginproto.h>

#include <string>

#include "TestController.h"

// A throw-away folder holding a stand-in add-on file and, when asked, its
// palette folder; removed again with the object.
class AddOnFolder {
public:
							AddOnFolder(bool withPaletteFolder = true);
							~AddOnFolder();

			const std::string& Root() const { return fRoot; }
			std::string		PaletteFolder() const;
	// Writes a file at a path relative to the palette folder ("../x" is
	// allowed, to plant files outside it).
			void			AddFile(const std::string& relativePath,
								const std::string& content);

			plugin_info*	Info() { return &fInfo; }
			TestController&	Controller() { return fController; }

private:
			std::string		fRoot;
			entry_ref		fRef;
			TestController	fController;
			plugin_info		fInfo;
};

// Palette file contents used across the tests.
extern const char* kThreeColors;	// red frame, green background, blue bars
extern const char* kOneColor;
extern const char* kTwoEqualColors;

rgb_color Rgb(uint8 red, uint8 green, uint8 blue);

#endif
