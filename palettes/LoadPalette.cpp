#include "LoadPalette.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Errors.h>


static const int kLineBufferSize = 1024;


bool
PaletteParsing::ParsePaletteLine(const char* line, rgb_color* color)
{
	if (line[0] != '#')
		return false;

	unsigned int red;
	unsigned int green;
	unsigned int blue;
	if (sscanf(line, "#%2x%2x%2x", &red, &green, &blue) != 3)
		return false;

	color->set_to(red & 0xff, green & 0xff, blue & 0xff, 255);
	return true;
}


int32
PaletteParsing::LoadPaletteStreams(FILE* counting, FILE* filling,
	rgb_color** palette)
{
	char line[kLineBufferSize];
	rgb_color color;

	int32 count = 0;
	while (count < kMaxPaletteColors
		&& fgets(line, sizeof(line), counting) != NULL) {
		if (ParsePaletteLine(line, &color))
			count++;
	}
	if (count == 0)
		return 0;

	rgb_color* colors = (rgb_color*)malloc(count * sizeof(rgb_color));
	if (colors == NULL)
		return B_NO_MEMORY;

	// Without a way back to the start the second pass would fill from
	// wherever the first one stopped.
	if (fseek(filling, 0, SEEK_SET) != 0) {
		free(colors);
		return B_IO_ERROR;
	}

	int32 filled = 0;
	while (filled < count && fgets(line, sizeof(line), filling) != NULL) {
		if (ParsePaletteLine(line, &colors[filled]))
			filled++;
	}

	// The file may have changed between the passes; hand out only what was
	// actually read, never uninitialised entries.
	if (filled == 0) {
		free(colors);
		return 0;
	}
	if (filled < count) {
		rgb_color* shrunk = (rgb_color*)realloc(colors,
			filled * sizeof(rgb_color));
		if (shrunk != NULL)
			colors = shrunk;
	}

	*palette = colors;
	return filled;
}


int32
LoadPalette(const char* name, rgb_color** palette)
{
	if (name == NULL || palette == NULL)
		return B_BAD_VALUE;

	// Never blocks on a FIFO, and never reads a device that has no end.
	int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
	if (fd < 0)
		return B_IO_ERROR;
	struct stat st;
	bool known = fstat(fd, &st) == 0;
	if (!known || !S_ISREG(st.st_mode)) {
		close(fd);
		// A folder opens but holds no colour line.
		return known && S_ISDIR(st.st_mode) ? 0 : B_IO_ERROR;
	}
	fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	FILE* file = fdopen(fd, "r");
	if (file == NULL) {
		close(fd);
		return B_IO_ERROR;
	}

	int32 result = PaletteParsing::LoadPaletteStreams(file, file, palette);
	fclose(file);
	return result;
}
