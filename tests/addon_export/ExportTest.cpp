/*
 * Checks that add-ons expose get_plugin_list and nothing else, first from the symbol table that nm
 * prints, then by loading a probe add-on as a host would. The build supplies the nm program, the
 * probe's path and the list of add-on files.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <pluginproto.h>

namespace {

// The defined dynamic symbols of a shared object, as the linker left them.
std::vector<std::string>
ExportedSymbols(const std::string& file)
{
	std::string command = std::string("'") + NM_PROGRAM
		+ "' -D --defined-only --format=posix '" + file + "'";
	std::vector<std::string> symbols;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == NULL)
		return symbols;
	char line[1024];
	while (fgets(line, sizeof(line), pipe) != NULL) {
		std::string entry(line);
		// The posix format puts the name first, so the text before the first space is the symbol.
		symbols.push_back(entry.substr(0, entry.find(' ')));
	}
	EXPECT_EQ(0, pclose(pipe)) << command;
	return symbols;
}


const char* const kAddOnFiles[] = {
#include "AddOnFiles.h"
};


TEST(AddOnExports, GetPluginListIsTheOnlyExportedSymbol)
{
	for (const char* file : kAddOnFiles) {
		SCOPED_TRACE(file);
		EXPECT_EQ(std::vector<std::string>{"get_plugin_list"},
			ExportedSymbols(file));
	}
}


TEST(AddOnExports, HostFindsTheEntryPointAndNothingElse)
{
	// RTLD_NOW resolves all functions at once, so a missing one fails here and not at its first
	// call.
	void* image = dlopen(PROBE_FILE, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(nullptr, image) << dlerror();

	auto getList = (op_get_plugin_list)dlsym(image, "get_plugin_list");
	ASSERT_NE(nullptr, getList);
	plugin_descriptor** list = getList();
	ASSERT_NE(nullptr, list[0]);
	EXPECT_EQ((uint32)PLUGIN_DESCRIPTOR_MAGIC, list[0]->desc_magic);
	EXPECT_EQ(nullptr, list[1]);

	// The shared code is inside, but not reachable from outside.
	EXPECT_EQ(nullptr, dlsym(image, "kDefaultPalette"));
	// C++ functions are looked up by mangled name. If a signature changes, update the string, or
	// the lookup finds nothing for the wrong reason and the test still passes.
	EXPECT_EQ(nullptr, dlsym(image, "_Z11LoadPalettePKcPP9rgb_color"));
	EXPECT_EQ(nullptr,
		dlsym(image, "_Z15DrawSpectrumBoxP5BView6BPointPKtPK9rgb_colori"));
	dlclose(image);
}

}	// namespace
