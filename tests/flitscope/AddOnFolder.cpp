/*
 * Builds a temporary folder around a dummy add-on file, points a plugin_info at it and deletes the
 * tree on destruction. Setup errors become test failures, not exceptions, where ADD_FAILURE is
 * used.
 */
#include "AddOnFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <stdlib.h>


const char* kThreeColors = "#ff0000\n#00ff00\n#0000ff\n";
const char* kOneColor = "#123456\n";
const char* kTwoEqualColors = "#404040\n#404040\n";


rgb_color
Rgb(uint8 red, uint8 green, uint8 blue)
{
	return make_color(red, green, blue, 255);
}


AddOnFolder::AddOnFolder(bool withPaletteFolder)
{
	std::string pattern =
		(std::filesystem::temp_directory_path() / "flitscope-XXXXXX").string();
	// Replaces the XXXXXX in place, so pattern then holds the real path.
	char* made = mkdtemp(pattern.data());
	if (made == NULL)
		ADD_FAILURE() << "cannot make a folder from " << pattern;
	fRoot = pattern;

	const std::string addOn = fRoot + "/Flitscope";
	std::ofstream(addOn) << "not really a library\n";
	if (withPaletteFolder)
		std::filesystem::create_directory(PaletteFolder());
	if (get_ref_for_path(addOn.c_str(), &fRef) != B_OK)
		ADD_FAILURE() << "no entry_ref for " << addOn;

	// Both pointers lead into this object, so fInfo is good only while it lives.
	fInfo.controller = &fController;
	fInfo.ref = &fRef;
}


AddOnFolder::~AddOnFolder()
{
	// With an error_code, a failed removal does not throw from the destructor.
	std::error_code ignored;
	std::filesystem::remove_all(fRoot, ignored);
}


std::string
AddOnFolder::PaletteFolder() const
{
	return fRoot + "/(GlintPalettes)";
}


void
AddOnFolder::AddFile(const std::string& relativePath,
	const std::string& content)
{
	const std::filesystem::path path = std::filesystem::path(PaletteFolder())
		/ relativePath;
	// Also makes the palette folder if the constructor left it out.
	std::filesystem::create_directories(path.parent_path());
	std::ofstream(path) << content;
}
