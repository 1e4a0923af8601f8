#include <Font.h>

#include "FontEngine.h"

#include <String.h>

#include <string.h>

#include <string>
#include <vector>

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


void
BFont::TruncateString(BString* inOut, uint32 mode, float width) const
{
	if (inOut == NULL || StringWidth(inOut->String()) <= width)
		return;
	static const char kEllipsis[] = "\xE2\x80\xA6";

	// Where each character starts, so that no cut splits one.
	const std::string text(inOut->String(), (size_t)inOut->Length());
	std::vector<int32> starts;
	for (int32 offset = 0; offset < (int32)text.size();) {
		uint32 codePoint;
		int32 taken = FontEngine::DecodeUTF8(text.data() + offset,
			(int32)text.size() - offset, &codePoint);
		if (taken == 0)
			break;
		starts.push_back(offset);
		offset += taken;
	}
	const int32 count = (int32)starts.size();
	auto start = [&](int32 character) {
		return character < count ? (size_t)starts[character] : text.size();
	};
	// The text kept when `kept` characters stay.
	auto shortened = [&](int32 kept) {
		std::string result;
		if (mode == B_TRUNCATE_BEGINNING)
			result = kEllipsis + text.substr(start(count - kept));
		else if (mode == B_TRUNCATE_MIDDLE || mode == B_TRUNCATE_SMART) {
			int32 head = (kept + 1) / 2;
			result = text.substr(0, start(head)) + kEllipsis
				+ text.substr(start(count - (kept - head)));
		} else {
			// Spaces before the ellipsis would only take room.
			result = text.substr(0, start(kept));
			result.erase(result.find_last_not_of(' ') + 1);
			result += kEllipsis;
		}
		return result;
	};

	// Widths grow with the characters kept: the most that fit, by halves.
	// Not even the ellipsis fits: nothing is shown.
	if (StringWidth(shortened(0).c_str()) > width) {
		inOut->SetTo("");
		return;
	}
	int32 low = 0;
	int32 high = count - 1;
	while (low < high) {
		int32 middle = (low + high + 1) / 2;
		if (StringWidth(shortened(middle).c_str()) <= width)
			low = middle;
		else
			high = middle - 1;
	}
	std::string result = shortened(low);
	inOut->SetTo(result.c_str());
}
