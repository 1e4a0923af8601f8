/*
 * Plain value types and constants for drawing: patterns, colours with their brightness tests,
 * colour spaces and drawing modes.
 */
#ifndef _GRAPHICS_DEFS_H
#define _GRAPHICS_DEFS_H

#include <SupportDefs.h>

typedef struct pattern {
	uint8		data[8];
} pattern;

extern const pattern B_SOLID_HIGH;
extern const pattern B_MIXED_COLORS;
extern const pattern B_SOLID_LOW;

inline bool
operator==(const pattern& a, const pattern& b)
{
	for (int i = 0; i < 8; i++) {
		if (a.data[i] != b.data[i])
			return false;
	}
	return true;
}


typedef struct rgb_color {
	uint8		red;
	uint8		green;
	uint8		blue;
	uint8		alpha;

	rgb_color&
	set_to(uint8 r, uint8 g, uint8 b, uint8 a = 255)
	{
		red = r;
		green = g;
		blue = b;
		alpha = a;
		return *this;
	}

	// Perceived brightness, 0 to 255.
	int32
	Brightness() const
	{
		// The weights add up to 256, so the shift brings the sum back to 0 to 255: white gives
		// 255, pure green 47685 >> 8 = 186.
		return ((int32)red * 41 + (int32)green * 187 + (int32)blue * 28) >> 8;
	}

	bool
	IsLight() const
	{
		return Brightness() >= 127;
	}
	bool
	IsDark() const
	{
		// The exact opposite of IsLight, so each colour is one or the other; alpha plays no part.
		return Brightness() < 127;
	}

	bool
	operator==(const rgb_color& other) const
	{
		// Alpha counts too: two colours that differ only in opacity are not equal.
		return red == other.red && green == other.green && blue == other.blue
			&& alpha == other.alpha;
	}

	bool
	operator!=(const rgb_color& other) const
	{
		return !(*this == other);
	}
} rgb_color;

// Opaque unless an alpha is given.
inline rgb_color
make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
	rgb_color color = {red, green, blue, alpha};
	return color;
}


extern const rgb_color B_TRANSPARENT_COLOR;

enum color_space {
	B_NO_COLOR_SPACE = 0x0000,
	B_RGB32 = 0x0008,
	B_RGBA32 = 0x2008
};

enum drawing_mode {
	B_OP_COPY,
	B_OP_OVER,
	B_OP_ERASE,
	B_OP_INVERT,
	B_OP_ADD,
	B_OP_SUBTRACT,
	B_OP_BLEND,
	B_OP_MIN,
	B_OP_MAX,
	B_OP_SELECT,
	B_OP_ALPHA
};

#endif
