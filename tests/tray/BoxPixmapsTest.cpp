// The box as square icons: exact where it fits, shrunk by area where not,
// always centred on a transparent ground.

#include "session/BoxPixmaps.h"

#include <gtest/gtest.h>

namespace {

const int32 kWidth = 34;
const int32 kHeight = 16;

// A frame of one colour around columns of two others.
std::vector<uint32>
box_picture()
{
	std::vector<uint32> pixels((size_t)kWidth * kHeight);
	for (int32 y = 0; y < kHeight; y++) {
		for (int32 x = 0; x < kWidth; x++) {
			bool frame = x == 0 || y == 0 || x == kWidth - 1
				|| y == kHeight - 1;
			pixels[(size_t)y * kWidth + x] = frame ? 0xff102030u
				: x % 2 == 0                       ? 0xffff0000u
												   : 0xff0000ffu;
		}
	}
	return pixels;
}


// The rows and columns that are not transparent.
void
opaque_extent(const std::vector<uint32>& square, int32 size, int32* left,
	int32* top, int32* right, int32* bottom)
{
	*left = *top = size;
	*right = *bottom = -1;
	for (int32 y = 0; y < size; y++) {
		for (int32 x = 0; x < size; x++) {
			if ((square[(size_t)y * size + x] >> 24) == 0)
				continue;
			*left = std::min(*left, x);
			*top = std::min(*top, y);
			*right = std::max(*right, x);
			*bottom = std::max(*bottom, y);
		}
	}
}

}	// namespace


TEST(BoxPixmaps, EverySizeIsSquareWithTheBoxCentredAndWhole)
{
	std::vector<uint32> box = box_picture();
	struct Case {
		int32 size, width, height;
	};
	// Shrunk to the square's width, or a whole multiple of the box.
	const Case cases[] = {{16, 16, 8}, {22, 22, 10}, {32, 32, 15}, {48, 34, 16},
		{72, 68, 32}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.size);
		std::vector<uint32> square = BoxPixmaps::Square(box, kWidth, kHeight,
			c.size);
		ASSERT_EQ(square.size(), (size_t)c.size * c.size);
		int32 left, top, right, bottom;
		opaque_extent(square, c.size, &left, &top, &right, &bottom);
		EXPECT_EQ(right - left + 1, c.width);
		EXPECT_EQ(bottom - top + 1, c.height);
		EXPECT_LE(std::abs(left - (c.size - 1 - right)), 1);
		EXPECT_LE(std::abs(top - (c.size - 1 - bottom)), 1);
		// Every pixel inside is fully opaque; whole multiples keep the
		// frame's colour to the corners.
		if (c.size >= 48) {
			EXPECT_EQ(square[(size_t)top * c.size + left], 0xff102030u);
			EXPECT_EQ(square[(size_t)bottom * c.size + right], 0xff102030u);
		}
		for (int32 y = top; y <= bottom; y++) {
			for (int32 x = left; x <= right; x++)
				ASSERT_EQ(square[(size_t)y * c.size + x] >> 24, 0xffu);
		}
	}

	// At 48 the box is there pixel for pixel.
	std::vector<uint32> exact = BoxPixmaps::Square(box, kWidth, kHeight, 48);
	for (int32 y = 0; y < kHeight; y++) {
		for (int32 x = 0; x < kWidth; x++) {
			ASSERT_EQ(exact[(size_t)(16 + y) * 48 + 7 + x],
				box[(size_t)y * kWidth + x])
				<< x << "," << y;
		}
	}
}


TEST(BoxPixmaps, ShrinkingAveragesTheAreaEachPixelCovers)
{
	// Columns of red and blue shrunk by about half mix to purple, rather
	// than keeping one of the two.
	std::vector<uint32> box = box_picture();
	std::vector<uint32> square = BoxPixmaps::Square(box, kWidth, kHeight, 16);
	uint32 middle = square[(size_t)8 * 16 + 8];
	uint32 red = (middle >> 16) & 0xff;
	uint32 blue = middle & 0xff;
	EXPECT_GT(red, 60u);
	EXPECT_GT(blue, 60u);
	EXPECT_EQ((middle >> 8) & 0xff, 0u);

	GVariant* variant = g_variant_ref_sink(
		BoxPixmaps::Variant(box, kWidth, kHeight));
	ASSERT_TRUE(g_variant_is_of_type(variant, G_VARIANT_TYPE("a(iiay)")));
	EXPECT_EQ(g_variant_n_children(variant), BoxPixmaps::Sizes().size());
	// Network order: alpha first.
	GVariant* first = g_variant_get_child_value(variant, 0);
	GVariant* bytes = g_variant_get_child_value(first, 2);
	gsize count;
	const guint8* data = static_cast<const guint8*>(
		g_variant_get_fixed_array(bytes, &count, 1));
	ASSERT_EQ(count, (gsize)16 * 16 * 4);
	size_t at = ((size_t)8 * 16 + 8) * 4;
	EXPECT_EQ(data[at], 0xff);
	EXPECT_EQ(data[at + 1], red);
	EXPECT_EQ(data[at + 3], blue);
	g_variant_unref(bytes);
	g_variant_unref(first);
	g_variant_unref(variant);
}
