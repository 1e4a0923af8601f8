/*
 * Makes a uniquely named folder in the system's temporary directory and deletes it when the object
 * goes.
 */
#include "TempFolder.h"

#include <fstream>
#include <stdexcept>
#include <stdlib.h>


TempFolder::TempFolder()
{
	std::string pattern =
		(std::filesystem::temp_directory_path() / "palettes-XXXXXX").string();
	if (mkdtemp(pattern.data()) == NULL)
		throw std::runtime_error("cannot make a scratch folder");
	fPath = pattern;
}


TempFolder::~TempFolder()
{
	// Takes the failure of a removal, which would otherwise be thrown out of the destructor.
	std::error_code error;
	std::filesystem::remove_all(fPath, error);
}


std::string
TempFolder::Write(const std::string& name, const std::string& contents) const
{
	std::filesystem::path file = fPath / name;
	std::ofstream(file, std::ios::binary) << contents;
	return file.string();
}
