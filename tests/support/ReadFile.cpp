/*
 * Copies the file's stream buffer into a string, opened as binary so that no byte is translated.
 */
#include "ReadFile.h"

#include <fstream>
#include <sstream>


std::string
ReadFile(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	std::stringstream contents;
	contents << file.rdbuf();
	return contents.str();
}
