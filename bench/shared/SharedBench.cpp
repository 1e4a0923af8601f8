/*
 * Times two pieces of shared code alone: drawing one spectrum box into a window's pixels, and
 * reading a 500-line palette file. Setup and cleanup stay outside the timed loops.
 */
#include <benchmark/benchmark.h>

#include <View.h>
#include <Window.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "DefaultPalette.h"
#include "LoadPalette.h"
#include "SpectrumBox.h"

namespace {

// One box per audio buffer into a locked window's pixels, the way Render
// draws it: a varied spectrum so bars of every height appear.
void
BM_DrawSpectrumBox(benchmark::State& state)
{
	BWindow* window = new BWindow(BRect(0, 0, 33, 15), "bench", B_TITLED_WINDOW,
		0);
	BView* view = new BView(BRect(0, 0, 33, 15), "bench", B_FOLLOW_ALL,
		B_WILL_DRAW);
	window->AddChild(view);
	window->Lock();

	std::vector<uint16> magnitudes(163);
	// Spreads values below 40000, the same in each run: i = 5 gives 39595, i = 6 wraps to 7514.
	for (size_t i = 0; i < magnitudes.size(); i++)
		magnitudes[i] = (uint16)((i * 7919) % 40000);

	for (auto _ : state) {
		DrawSpectrumBox(view, BPoint(0, 0), magnitudes.data(), kDefaultPalette,
			kDefaultColorCount);
		benchmark::DoNotOptimize(window->_Bits());
	}
	// Quit expects the window to be locked, so no Unlock comes before it.
	window->Quit();
}
BENCHMARK(BM_DrawSpectrumBox);


void
BM_LoadPalette500(benchmark::State& state)
{
	char path[] = "/tmp/palette-bench-XXXXXX";
	int fd = mkstemp(path);
	if (fd < 0) {
		state.SkipWithError("cannot make a scratch file");
		return;
	}
	FILE* file = fdopen(fd, "w");
	// Entry 100 becomes #642cbc, since 300 and 700 wrap to 44 and 188.
	for (int i = 0; i < 500; i++)
		fprintf(file, "#%02x%02x%02x  colour %d\n", i % 256, (i * 3) % 256,
			(i * 7) % 256, i);
	// Flushes the lines to disk for LoadPalette to read, and closes fd as well.
	fclose(file);

	for (auto _ : state) {
		rgb_color* palette = NULL;
		int32 count = LoadPalette(path, &palette);
		benchmark::DoNotOptimize(count);
		free(palette);
	}
	unlink(path);
}
BENCHMARK(BM_LoadPalette500);

}	// namespace
