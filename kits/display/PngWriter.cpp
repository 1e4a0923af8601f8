/*
 * Encodes a pixel buffer through libpng one source row at a time, so the whole enlarged picture is
 * never held in memory. The encoded bytes come back through WriteData, which passes them to the
 * output object. Once setjmp is in place, a libpng error jumps back to it, and Write frees the
 * structs and returns an error.
 */
#include "PngWriter.h"

#include "PixelScaler.h"

#include <ReplacingFile.h>

#include <png.h>

#include <errno.h>
#include <vector>

namespace BPrivate {

// The library's own messages are for its developers; the caller says
// what failed, in its own words.
static void
Quiet(png_structp png, png_const_charp)
{
}


// libpng requires that an error handler does not return; the jump lands at the setjmp in Write.
static void
Fail(png_structp png, png_const_charp)
{
	png_longjmp(png, 1);
}


static void
WriteData(png_structp png, png_bytep data, size_t size)
{
	ReplacingFile* output = (ReplacingFile*)png_get_io_ptr(png);
	if (!output->Write(data, size))
		png_error(png, "write");
}


// Given to libpng because a null flush function would select its default, which treats the io
// pointer as a FILE.
static void
Flush(png_structp)
{
}


status_t
PngWriter::Write(const char* path, const uint32* pixels, int32 width,
	int32 height, int32 scale)
{
	// The products are taken in int64, so sizes that pass also fit the int32 multiplications
	// below.
	if (path == NULL || pixels == NULL || width < 1 || height < 1 || scale < 1
		|| (int64)width * scale > PNG_USER_WIDTH_MAX
		|| (int64)height * scale > PNG_USER_HEIGHT_MAX) {
		errno = EINVAL;
		return B_BAD_VALUE;
	}
	const int32 outWidth = width * scale;
	ReplacingFile output;
	if (!output.Open(path))
		return errno == EACCES ? B_PERMISSION_DENIED : B_IO_ERROR;

	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, Fail,
		Quiet);
	png_infop info = png ? png_create_info_struct(png) : NULL;
	if (png == NULL || info == NULL) {
		png_destroy_write_struct(&png, NULL);
		errno = ENOMEM;
		return B_NO_MEMORY;
	}

	// Declared before setjmp so that a longjmp leaves it intact.
	std::vector<png_byte> row((size_t)outWidth * 3);
	std::vector<uint32> wide((size_t)outWidth * scale);
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		// Not a write: the library ran out of memory.
		errno = output.Error() != 0 ? output.Error() : ENOMEM;
		return output.Error() != 0 ? B_IO_ERROR : B_NO_MEMORY;
	}
	png_set_write_fn(png, &output, WriteData, Flush);
	png_set_IHDR(png, info, outWidth, height * scale, 8, PNG_COLOR_TYPE_RGB,
		PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	for (int32 y = 0; y < height; y++) {
		const uint32* source = pixels + (size_t)y * width;
		if (scale > 1) {
			// A source of height 1 becomes scale equal rows in wide; the loop below reads just the
			// first.
			PixelScaler::Scale(source, width, width, 1, scale, wide.data(),
				outWidth);
			source = wide.data();
		}
		for (int32 x = 0; x < outWidth; x++) {
			// The pixel 0xff102030 gives the bytes 0x10, 0x20, 0x30; alpha is dropped.
			row[x * 3] = (source[x] >> 16) & 0xff;
			row[x * 3 + 1] = (source[x] >> 8) & 0xff;
			row[x * 3 + 2] = source[x] & 0xff;
		}
		for (int32 copy = 0; copy < scale; copy++)
			png_write_row(png, row.data());
	}
	png_write_end(png, NULL);
	png_destroy_write_struct(&png, &info);
	return output.Commit();
}

}	// namespace BPrivate
