// Palette files as LoadPalette reads them: any bytes give a count of
// colours and exactly that many, or an error, and never more than the
// lines the file has.

#include <LoadPalette.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// fmemopen wants room for at least one byte.
	std::vector<uint8_t> bytes(data, data + size);
	bytes.push_back(0);
	FILE* file = fmemopen(bytes.data(), size > 0 ? size : 1, "r");
	if (file == NULL)
		return 0;
	if (size == 0)
		fgetc(file);
	rgb_color* palette = NULL;
	int32 count = PaletteParsing::LoadPaletteStreams(file, file, &palette);
	fclose(file);
	if (count > 0) {
		if (palette == NULL || (size_t)count > size)
			abort();
		// Every colour is read by the sanitizers' eyes.
		volatile uint32 sum = 0;
		for (int32 i = 0; i < count; i++)
			sum = sum + palette[i].red + palette[i].green + palette[i].blue;
	}
	free(palette);
	return 0;
}
