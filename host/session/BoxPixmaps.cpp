/*
 * Fits a picture into square icons and packs them for the bus. Variant goes through Sizes, has
 * Square draw the picture at each size, and writes the pixels out as bytes. Square either repeats
 * whole pixels or, when the picture is too large, averages them by area.
 */
#include "session/BoxPixmaps.h"

#include <algorithm>
#include <cmath>


const std::vector<int32>&
BoxPixmaps::Sizes()
{
	// 16, 22 and 32 are what panels draw; 48 shows the box as it is. The
	// panel fetches all of them at every change, so no more.
	static const std::vector<int32> kSizes = {16, 22, 32, 48};
	return kSizes;
}


// The share of source cell [from, from + 1) that [start, end) covers.
static double
overlap(double start, double end, int32 from)
{
	// For the span 1.5 to 3, cell 1 gives 0.5, cell 2 gives 1 and cell 3 gives 0.
	return std::max(0.0,
		std::min(end, from + 1.0) - std::max(start, (double)from));
}


std::vector<uint32>
BoxPixmaps::Square(const std::vector<uint32>& pixels, int32 width, int32 height,
	int32 size)
{
	std::vector<uint32> square((size_t)size * size, 0);
	// A picture without extent, or with fewer pixels than it claims, gives a fully transparent
	// square.
	if (width <= 0 || height <= 0 || size <= 0
		|| pixels.size() < (size_t)width * height)
		return square;

	// Zero once the picture is larger than the square either way. A 16 by 10 picture in 48 gives
	// min(3, 4) = 3: it is drawn 48 by 30, with 9 clear rows above and below.
	int32 whole = std::min(size / width, size / height);
	if (whole >= 1) {
		int32 left = (size - width * whole) / 2;
		int32 top = (size - height * whole) / 2;
		for (int32 y = 0; y < height * whole; y++) {
			for (int32 x = 0; x < width * whole; x++) {
				square[(size_t)(top + y) * size + left + x] =
					pixels[(size_t)(y / whole) * width + x / whole];
			}
		}
		return square;
	}

	// Each pixel the average of the area it covers, alpha weighted.
	double scale = std::min((double)size / width, (double)size / height);
	// At least one pixel each way: 100 by 1 shrunk to 16 would otherwise round to a height of 0
	// and divide by it below.
	int32 outWidth = std::max(1, (int32)lround(width * scale));
	int32 outHeight = std::max(1, (int32)lround(height * scale));
	// Taken from the rounded size, not from scale, so the steps together span the whole source. 40
	// by 20 into 16 gives 16 by 8 and steps of 2.5.
	double stepX = (double)width / outWidth;
	double stepY = (double)height / outHeight;
	int32 left = (size - outWidth) / 2;
	int32 top = (size - outHeight) / 2;
	for (int32 oy = 0; oy < outHeight; oy++) {
		double y0 = oy * stepY;
		double y1 = y0 + stepY;
		for (int32 ox = 0; ox < outWidth; ox++) {
			double x0 = ox * stepX;
			double x1 = x0 + stepX;
			double sum[4] = {0, 0, 0, 0};
			double area = 0;
			// The bound on height matters too: rounding can put y1 slightly past the last row.
			for (int32 y = (int32)y0; y < height && y < y1; y++) {
				double wy = overlap(y0, y1, y);
				for (int32 x = (int32)x0; x < width && x < x1; x++) {
					double weight = wy * overlap(x0, x1, x);
					uint32 pixel = pixels[(size_t)y * width + x];
					// Colours count by their alpha, so clear pixels do not tint the edges. Half
					// opaque red and half clear gives alpha 128 and still full red.
					double alpha = (pixel >> 24) / 255.0 * weight;
					sum[0] += alpha;
					sum[1] += ((pixel >> 16) & 0xff) * alpha;
					sum[2] += ((pixel >> 8) & 0xff) * alpha;
					sum[3] += (pixel & 0xff) * alpha;
					area += weight;
				}
			}
			uint32 result = 0;
			// With no alpha at all the colour would be divided by zero; the pixel stays clear.
			if (sum[0] > 0) {
				uint32 a = (uint32)lround(sum[0] / area * 255);
				uint32 r = (uint32)lround(sum[1] / sum[0]);
				uint32 g = (uint32)lround(sum[2] / sum[0]);
				uint32 b = (uint32)lround(sum[3] / sum[0]);
				result = (a << 24) | (r << 16) | (g << 8) | b;
			}
			square[(size_t)(top + oy) * size + left + ox] = result;
		}
	}
	return square;
}


GVariant*
BoxPixmaps::Variant(const std::vector<uint32>& pixels, int32 width,
	int32 height)
{
	GVariantBuilder builder;
	g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
	for (int32 size : Sizes()) {
		std::vector<uint32> square = Square(pixels, width, height, size);
		std::vector<guint8> bytes(square.size() * 4);
		for (size_t i = 0; i < square.size(); i++) {
			// Shifts put alpha first on any host, where a plain copy of the words would follow its
			// byte order.
			bytes[i * 4] = square[i] >> 24;
			bytes[i * 4 + 1] = square[i] >> 16;
			bytes[i * 4 + 2] = square[i] >> 8;
			bytes[i * 4 + 3] = square[i];
		}
		// The array copies the bytes, so the vector may go at the end of the round; the builder
		// takes over the new value.
		g_variant_builder_add(&builder, "(ii@ay)", size, size,
			g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(),
				bytes.size(), 1));
	}
	return g_variant_builder_end(&builder);
}
