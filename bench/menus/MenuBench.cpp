#include <benchmark/benchmark.h>

#include <Entry.h>
#include <Menu.h>
#include <MenuItem.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PaletteDirectory.h"
#include "PalettesMenu.h"

namespace {

namespace fs = std::filesystem;

// An add-on file with a palette folder of count small palettes beside it,
// made once per count and removed at the end.
class PaletteFolder {
public:
	explicit PaletteFolder(int count)
	{
		char name[] = "/tmp/orphix-menu-bench-XXXXXX";
		fRoot = mkdtemp(name);
		std::ofstream(fRoot / "Traywave") << "add-on";
		fs::create_directory(fRoot / kPaletteDirectoryName);
		for (int i = 0; i < count; i++) {
			std::ofstream file(fRoot / kPaletteDirectoryName
				/ ("Palette " + std::to_string(i) + ".txt"));
			file << "#102030\n#405060\n#708090\n#a0b0c0\n";
		}
	}

	~PaletteFolder() { fs::remove_all(fRoot); }

	std::string AddOn() const { return (fRoot / "Traywave").string(); }

private:
	fs::path fRoot;
};


// Filling the menu and the one layout it gets when first shown: the time
// the menu-bar analyzer's start spends on its palettes.
void
BM_PalettesMenu(benchmark::State& state)
{
	PaletteFolder folder((int)state.range(0));
	entry_ref ref;
	if (get_ref_for_path(folder.AddOn().c_str(), &ref) != B_OK) {
		state.SkipWithError("no entry for the add-on file");
		return;
	}
	for (auto _ : state) {
		BMenu* menu = BuildPalettesMenu(&ref);
		if (menu->CountItems() < state.range(0)) {
			state.SkipWithError("the palettes were not found");
			delete menu;
			return;
		}
		BMenuItem* last = menu->ItemAt(menu->CountItems() - 1);
		benchmark::DoNotOptimize(last->Frame());
		state.counters["items"] = menu->CountItems();
		delete menu;
	}
	state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PalettesMenu)
	->Arg(2000)
	->Arg(4000)
	->Arg(10000)
	->Unit(benchmark::kMillisecond)
	->Complexity(benchmark::oN);

}	// namespace
