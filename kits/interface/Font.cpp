#include <Font.h>

#include "FontEngine.h"

#include <string.h>

using BPrivate::FontEngine;

// The platform's system fonts are 10 points at 72 dpi, 10 pixels to the
// em; the add-ons' fixed frames (a 171-pixel check box, a 16-pixel tip)
// are laid out for that size.
static constexpr float kSystemFontSize = 10.0f;

static BFont sPlainFont;
static BFont sBoldFont;
static BFont sFixedFont;

const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;

BFont::BFont()
	:
	fSize(kSystemFontSize),
	fFace(FontEngine::kPlain)
{
	// The three system fonts are constructed here; their faces are fixed
	// by their addresses so that no public setter is needed.
	if (this == &sBoldFont)
		fFace = FontEngine::kBold;
	else if (this == &sFixedFont)
		fFace = FontEngine::kFixed;
}

BFont::BFont(const BFont& font)
	:
	fSize(font.fSize),
	fFace(font.fFace)
{
}

BFont::BFont(const BFont* font)
	:
	fSize(font ? font->fSize : kSystemFontSize),
	fFace(font ? font->fFace : (uint8)FontEngine::kPlain)
{
}

BFont&
BFont::operator=(const BFont& font)
{
	fSize = font.fSize;
	fFace = font.fFace;
	return *this;
}

bool
BFont::operator==(const BFont& font) const
{
	return fSize == font.fSize && fFace == font.fFace;
}

bool
BFont::operator!=(const BFont& font) const
{
	return !(*this == font);
}

void
BFont::SetSize(float size)
{
	if (size > 0 && size <= 10000)
		fSize = size;
}

float
BFont::Size() const
{
	return fSize;
}

float
BFont::StringWidth(const char* string) const
{
	if (string == NULL)
		return 0;
	return StringWidth(string, (int32)strlen(string));
}

float
BFont::StringWidth(const char* string, int32 length) const
{
	if (string == NULL || length < 1)
		return 0;
	int32 available = (int32)strnlen(string, (size_t)length);
	FontEngine& engine = FontEngine::Default();
	float width = 0;
	int32 offset = 0;
	while (offset < available) {
		uint32 codePoint;
		int32 taken = FontEngine::DecodeUTF8(string + offset,
			available - offset, &codePoint);
		if (taken == 0)
			break;
		width += engine.GlyphFor(fFace, fSize, codePoint)->advance;
		offset += taken;
	}
	return width;
}

void
BFont::GetHeight(font_height* height) const
{
	if (height == NULL)
		return;
	FontEngine::Default().GetMetrics(fFace, fSize, &height->ascent,
		&height->descent, &height->leading);
}
