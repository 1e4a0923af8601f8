/*
 * Turns a face, a size and a code point into a cached glyph image, with fontconfig choosing the
 * font files and FreeType loading and drawing them. GlyphFor looks in the cache first; on a miss
 * it opens the face, turns to the ranked installed faces for a character that face lacks, sets the
 * size and renders. GetMetrics shares the steps that open and size a face. Both hold fLock
 * throughout, and the private helpers rely on that, because a FreeType face carries its current
 * size and its last loaded glyph as state. DecodeUTF8 uses no shared state and needs no lock.
 */
#include "FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/stat.h>

namespace BPrivate {

// A face with the size and scale last set on it; face stays null when no file could be opened.
struct FontEngine::FaceData {
	FT_Face		face = nullptr;
	// Tells a face not yet looked for from one that failed, as both have a null face.
	bool		tried = false;
	// Zero until a size is set; GlyphFor replaces sizes that are not positive, so its first
	// request does not match.
	float		size = 0;
	// Pixels of text per pixel of the face: below 1 for a face that has
	// only fixed strikes (colour emoji) larger than the text.
	float		scale = 1;
	// The installed faces, file and index, in fontconfig's order for this
	// one's pattern. Kept as plain names: fontconfig's own records hold
	// offsets that leak checkers cannot follow.
	std::vector<std::pair<std::string, int>> ranked;
	// Set once the list has been asked for, even if it came out empty, so that fontconfig is not
	// queried again for each missing character.
	bool		ranking = false;
};

// Indexed by FontEngine::Face, so the order must stay plain, bold, fixed.
static const char* const kFacePatterns[FontEngine::kFaceCount] = {"DejaVu Sans",
	"DejaVu Sans:bold", "DejaVu Sans Mono"};

FontEngine&
FontEngine::Default()
{
	// Never destroyed: views may still measure text while statics go away.
	static FontEngine* engine = new FontEngine;
	return *engine;
}


FontEngine::FontEngine()
	:
	fLibrary(nullptr)
{
	FT_Library library;
	if (FT_Init_FreeType(&library) == 0)
		fLibrary = library;
}


FontEngine::~FontEngine()
{
	// Faces go before the library: FT_Done_FreeType discards those still open, and FT_Done_Face
	// would then work on freed memory.
	for (auto& data : fFaces) {
		if (data && data->face)
			FT_Done_Face(data->face);
	}
	for (auto& entry : fFallbacks) {
		// _FallbackFace fills each entry as it creates it, so the pointer needs no check here,
		// unlike the slots of fFaces, which are empty until asked for.
		if (entry.second->face)
			FT_Done_Face(entry.second->face);
	}
	if (fLibrary)
		FT_Done_FreeType((FT_Library)fLibrary);
}


// Parses a pattern and completes it with the configured substitutions and then the defaults, which
// fontconfig expects before matching or sorting. The caller destroys the result.
static FcPattern*
query_for(FcConfig* config, const char* pattern)
{
	FcPattern* query = FcNameParse((const FcChar8*)pattern);
	if (query != nullptr) {
		FcConfigSubstitute(config, query, FcMatchPattern);
		FcDefaultSubstitute(query);
	}
	return query;
}


static std::string
find_font_file(FcConfig* config, const char* pattern)
{
	if (config == nullptr)
		return std::string();
	std::string result;
	FcPattern* query = query_for(config, pattern);
	if (query != nullptr) {
		FcResult matchResult;
		FcPattern* match = FcFontMatch(config, query, &matchResult);
		if (match != nullptr) {
			FcChar8* file = nullptr;
			// The string belongs to match, so it is copied into result before match is destroyed.
			if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
				result = (const char*)file;
			FcPatternDestroy(match);
		}
		FcPatternDestroy(query);
	}
	return result;
}


static const char*
plain_setting()
{
	const char* setting = getenv("KITS_PLAIN_FONT");
	// An empty variable counts as unset.
	return setting != nullptr && setting[0] != '\0' ? setting : nullptr;
}


// The fontconfig pattern a face stands for: a family named in the setting,
// else the built-in one.
static const char*
pattern_for(uint8 face)
{
	const char* setting = plain_setting();
	struct stat st;
	// A setting that names a regular file is no pattern, so fallbacks for it are ranked by the
	// built-in plain pattern. The bold and fixed faces ignore the setting.
	if (face == FontEngine::kPlain && setting != nullptr
		&& !(stat(setting, &st) == 0 && S_ISREG(st.st_mode)))
		return setting;
	return kFacePatterns[face];
}


// Opens the face on the first request and answers from its slot afterwards; null means it has no
// usable font. A face number out of range is taken as plain.
FontEngine::FaceData*
FontEngine::_Face(uint8 face)
{
	if (face >= kFaceCount)
		face = kPlain;
	if (!fFaces[face])
		fFaces[face].reset(new FaceData);
	FaceData* data = fFaces[face].get();
	if (data->tried || fLibrary == nullptr)
		return data->face ? data : nullptr;
	// Set before the search, so that a failure is remembered too and later calls return null
	// without loading fontconfig again.
	data->tried = true;
	FcConfig* config = FcInitLoadConfigAndFonts();

	std::string file;
	const char* setting = plain_setting();
	if (face == kPlain && setting != nullptr) {
		struct stat st;
		if (stat(setting, &st) == 0 && S_ISREG(st.st_mode))
			file = setting;
		else
			file = find_font_file(config, setting);
	}
	// Reached for bold and fixed, for plain without a setting, and when fontconfig gave no file
	// for the setting.
	if (file.empty())
		file = find_font_file(config, kFacePatterns[face]);
	if (config != nullptr)
		FcConfigDestroy(config);
	if (!file.empty()
		&& FT_New_Face((FT_Library)fLibrary, file.c_str(), 0, &data->face) != 0)
		data->face = nullptr;
	return data->face ? data : nullptr;
}


// Finds the first face in ranked order that has the character, opening files only as the search
// reaches them. Opened faces stay in fFallbacks, where the plain, bold and fixed lists share them.
FontEngine::FaceData*
FontEngine::_FallbackFace(uint8 face, uint32 codePoint)
{
	if (face >= kFaceCount)
		face = kPlain;
	// _Face makes this slot even when it cannot open a font, so it has to run first; fallbacks
	// then work without a primary face.
	FaceData* primary = fFaces[face].get();
	if (primary == nullptr || fLibrary == nullptr)
		return nullptr;
	if (!primary->ranking) {
		primary->ranking = true;
		FcConfig* config = FcInitLoadConfigAndFonts();
		FcPattern* query = config != nullptr
			? query_for(config, pattern_for(face))
			: nullptr;
		// Trimmed: a face that adds no character is left out.
		FcResult result;
		FcFontSet* ranked = query != nullptr
			? FcFontSort(config, query, FcTrue, nullptr, &result)
			: nullptr;
		for (int i = 0; ranked != nullptr && i < ranked->nfont; i++) {
			FcPattern* font = ranked->fonts[i];
			FcChar8* file = nullptr;
			// Stays 0, the first face in the file, when the pattern has no index.
			int index = 0;
			if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
				continue;
			FcPatternGetInteger(font, FC_INDEX, 0, &index);
			primary->ranked.emplace_back((const char*)file, index);
		}
		if (ranked != nullptr)
			FcFontSetDestroy(ranked);
		if (query != nullptr)
			FcPatternDestroy(query);
		if (config != nullptr)
			FcConfigDestroy(config);
	}

	for (const auto& [file, index] : primary->ranked) {
		// One file can hold several faces, so the index is part of the key: face 2 of a file ends
		// in "#2".
		std::string key = file + "#" + std::to_string(index);
		std::unique_ptr<FaceData>& data = fFallbacks[key];
		if (!data) {
			data.reset(new FaceData);
			// A file that fails to open keeps its entry with a null face and is skipped from then
			// on.
			data->tried = true;
			if (FT_New_Face((FT_Library)fLibrary, file.c_str(), index,
					&data->face)
				!= 0)
				data->face = nullptr;
		}
		if (data->face != nullptr
			&& FT_Get_Char_Index(data->face, codePoint) != 0)
			return data.get();
	}
	return nullptr;
}


bool
FontEngine::_SetSize(FaceData* data, float size)
{
	if (data->size == size)
		return true;
	FT_Face face = data->face;
	if (FT_IS_SCALABLE(face)) {
		// FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel: size 10 is
		// passed as 640.
		if (FT_Set_Char_Size(face, 0, (FT_F26Dot6)std::lround(size * 64), 72,
				72)
			!= 0)
			return false;
		data->scale = 1;
	} else {
		// A face of fixed strikes: the smallest at least as large as the
		// text, else the largest, scaled to the text when drawn.
		if (face->num_fixed_sizes < 1)
			return false;
		int best = -1;
		for (int i = 0; i < face->num_fixed_sizes; i++) {
			FT_Pos ppem = face->available_sizes[i].y_ppem;
			if (ppem <= 0)
				continue;
			FT_Pos bestPpem = best >= 0 ? face->available_sizes[best].y_ppem
										: 0;
			// y_ppem is in 64ths of a pixel as well. For size 10 (640) and strikes of 512, 1024
			// and 6976, 512 is taken first, 1024 replaces it as large enough, and 6976 loses for
			// being larger than needed. The scale is then 640 / 1024 = 0.625.
			bool large = ppem >= size * 64;
			bool bestLarge = best >= 0 && bestPpem >= size * 64;
			if (best < 0 || (large && (!bestLarge || ppem < bestPpem))
				|| (!large && !bestLarge && ppem > bestPpem))
				best = i;
		}
		if (best < 0 || FT_Select_Size(face, best) != 0)
			return false;
		data->scale = size * 64 / face->available_sizes[best].y_ppem;
	}
	// Stored only after success, so that a failed attempt is not taken for a size already set.
	data->size = size;
	return true;
}


// Resamples a width by height image to the scaled size by averaging the
// source pixels each target pixel covers (the nearest one when enlarging).
template <typename Pixel, typename Average>
static std::vector<Pixel>
resample(const std::vector<Pixel>& source, int32 width, int32 height,
	int32 newWidth, int32 newHeight, const Average& average)
{
	std::vector<Pixel> result((size_t)newWidth * newHeight);
	for (int32 y = 0; y < newHeight; y++) {
		int32 y0 = (int32)((int64)y * height / newHeight);
		// The end is exclusive and at least one past the start, so each average has a pixel to
		// divide by. Shrinking 4 rows to 2, row 1 covers source rows 2 and 3; enlarging 2 to 4,
		// row 1 covers row 0 alone. The 64-bit product cannot overflow.
		int32 y1 = std::max(y0 + 1,
			(int32)((int64)(y + 1) * height / newHeight));
		for (int32 x = 0; x < newWidth; x++) {
			int32 x0 = (int32)((int64)x * width / newWidth);
			int32 x1 = std::max(x0 + 1,
				(int32)((int64)(x + 1) * width / newWidth));
			result[(size_t)y * newWidth + x] = average(source.data(), width, x0,
				y0, x1, y1);
		}
	}
	return result;
}


static uint8
average_coverage(const uint8* source, int32 stride, int32 x0, int32 y0,
	int32 x1, int32 y1)
{
	uint32 sum = 0;
	for (int32 y = y0; y < y1; y++) {
		for (int32 x = x0; x < x1; x++)
			sum += source[(size_t)y * stride + x];
	}
	uint32 count = (uint32)((x1 - x0) * (y1 - y0));
	// Adding half the count rounds to nearest: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3.
	return (uint8)((sum + count / 2) / count);
}


// Averages each of the four bytes on its own. As the pixels are premultiplied, transparent ones
// add no colour of their own to the edges.
static uint32
average_color(const uint32* source, int32 stride, int32 x0, int32 y0, int32 x1,
	int32 y1)
{
	uint32 sum[4] = {0, 0, 0, 0};
	for (int32 y = y0; y < y1; y++) {
		for (int32 x = x0; x < x1; x++) {
			uint32 pixel = source[(size_t)y * stride + x];
			for (int shift = 0; shift < 4; shift++)
				sum[shift] += (pixel >> (shift * 8)) & 0xff;
		}
	}
	uint32 count = (uint32)((x1 - x0) * (y1 - y0));
	uint32 result = 0;
	for (int shift = 0; shift < 4; shift++)
		result |= ((sum[shift] + count / 2) / count) << (shift * 8);
	return result;
}


// Draws at the size and scale _SetSize left on the face, so that must come first. A glyph that
// cannot be loaded leaves the caller's empty one untouched.
void
FontEngine::_Render(FaceData* data, uint32 index, Glyph* glyph)
{
	FT_Face face = data->face;
	// A colour glyph that cannot be loaded falls back to the face's own
	// monochrome one, where it has one.
	bool loaded = FT_HAS_COLOR(face)
		&& FT_Load_Glyph(face, index, FT_LOAD_COLOR) == 0
		&& FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
	if (!loaded) {
		loaded = FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0
			&& FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
	}
	if (!loaded)
		return;

	FT_GlyphSlot slot = face->glyph;
	const FT_Bitmap& bitmap = slot->bitmap;
	int32 width = (int32)bitmap.width;
	int32 height = (int32)bitmap.rows;
	std::vector<uint8> coverage;
	std::vector<uint32> color;
	if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY
		|| bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
		bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
		coverage.resize((size_t)width * height);
		for (int32 row = 0; row < height; row++) {
			const uint8* line = bitmap.buffer + (ptrdiff_t)row * bitmap.pitch;
			for (int32 x = 0; x < width; x++) {
				// Monochrome rows pack eight pixels to a byte, leftmost in the highest bit: x = 10
				// is byte 1, shifted right by 5. The bit becomes 0 or 255, the same range as grey
				// coverage.
				coverage[(size_t)row * width + x] = mono
					? ((line[x >> 3] >> (7 - (x & 7))) & 1) * 255
					: line[x];
			}
		}
	} else if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
		// FreeType gives premultiplied blue, green, red, alpha bytes.
		color.resize((size_t)width * height);
		for (int32 row = 0; row < height; row++) {
			const uint8* line = bitmap.buffer + (ptrdiff_t)row * bitmap.pitch;
			for (int32 x = 0; x < width; x++) {
				const uint8* p = line + x * 4;
				color[(size_t)row * width + x] = (uint32)p[3] << 24
					| (uint32)p[2] << 16 | (uint32)p[1] << 8 | p[0];
			}
		}
	} else
		width = height = 0;

	const float scale = data->scale;
	// The advance comes in 64ths of a pixel. It is set before the return below, so that a space,
	// which has no pixels, still moves the pen.
	glyph->advance = slot->advance.x / 64.0f * scale;
	glyph->left = (int32)std::lround(slot->bitmap_left * scale);
	glyph->top = (int32)std::lround(slot->bitmap_top * scale);
	if (width == 0 || height == 0)
		return;
	int32 newWidth = width;
	int32 newHeight = height;
	if (scale != 1) {
		// Never below one pixel, or a thin glyph would vanish: 3 pixels at a scale of 0.1 round to
		// 0.
		newWidth = std::max((int32)std::lround(width * scale), (int32)1);
		newHeight = std::max((int32)std::lround(height * scale), (int32)1);
	}
	glyph->width = newWidth;
	glyph->height = newHeight;
	if (!color.empty()) {
		glyph->color = newWidth == width && newHeight == height
			? std::move(color)
			: resample(color, width, height, newWidth, newHeight,
				average_color);
	} else {
		glyph->coverage = newWidth == width && newHeight == height
			? std::move(coverage)
			: resample(coverage, width, height, newWidth, newHeight,
				average_coverage);
	}
}


std::shared_ptr<const Glyph>
FontEngine::GlyphFor(uint8 face, float size, uint32 codePoint)
{
	// Written as a negation so that NaN is caught too. The upper limit keeps sizeKey at 640000 or
	// less, well within its bits of the key.
	if (!(size > 0) || size > 10000)
		size = 12;
	uint32 sizeKey = (uint32)std::lround(size * 64);
	// The face takes the top 8 bits, the size in 64ths the next 32 and the code point the low 24:
	// plain 'A' at size 10 is 0x280000041. Sizes that round to the same 64th share a glyph.
	uint64 key = ((uint64)face << 56) | ((uint64)sizeKey << 24)
		| (codePoint & 0xffffff);

	std::lock_guard<std::mutex> guard(fLock);
	auto found = fGlyphs.find(key);
	if (found != fGlyphs.end())
		return found->second;

	auto glyph = std::make_shared<Glyph>();
	glyph->advance = 0;
	glyph->left = glyph->top = glyph->width = glyph->height = 0;
	FaceData* data = _Face(face);
	FT_UInt index = data != nullptr ? FT_Get_Char_Index(data->face, codePoint)
									: 0;
	// Index 0 means the face lacks the character. Control characters are not looked for elsewhere;
	// if no other face helps, index 0 draws the face's own missing-character glyph.
	if (index == 0 && codePoint >= 0x20) {
		FaceData* other = _FallbackFace(face, codePoint);
		if (other != nullptr) {
			data = other;
			index = FT_Get_Char_Index(data->face, codePoint);
		}
	}
	if (data != nullptr && _SetSize(data, size))
		_Render(data, index, glyph.get());
	// Empty glyphs are cached as well, so a failed search or rendering is not repeated.
	fGlyphs[key] = glyph;
	return glyph;
}


void
FontEngine::GetMetrics(uint8 face, float size, float* ascent, float* descent,
	float* leading)
{
	std::lock_guard<std::mutex> guard(fLock);
	*ascent = *descent = *leading = 0;
	// Only the primary face counts, so line heights do not change with the fallbacks a text needs;
	// without a face all three values stay 0.
	FaceData* data = _Face(face);
	if (data == nullptr || !_SetSize(data, size))
		return;
	const FT_Size_Metrics& metrics = data->face->size->metrics;
	*ascent = metrics.ascender / 64.0f * data->scale;
	*descent = -metrics.descender / 64.0f * data->scale;
	// What the line height has beyond ascent and descent; a face whose height is smaller than
	// their sum gets no leading rather than a negative one.
	float lineGap = metrics.height / 64.0f * data->scale - *ascent - *descent;
	*leading = lineGap > 0 ? lineGap : 0;
}


int32
FontEngine::DecodeUTF8(const char* text, int32 available, uint32* codePoint)
{
	const uint8* bytes = (const uint8*)text;
	if (available < 1)
		return 0;
	// The first byte fixes the length. 0xC0 and 0xC1 could only start overlong forms of ASCII, and
	// bytes above 0xF4 would lead past U+10FFFF, so they count as malformed, as does a stray
	// continuation byte.
	uint8 first = bytes[0];
	int32 length;
	uint32 value;
	if (first < 0x80) {
		*codePoint = first;
		return 1;
	} else if ((first & 0xe0) == 0xc0 && first >= 0xc2) {
		length = 2;
		value = first & 0x1f;
	} else if ((first & 0xf0) == 0xe0) {
		length = 3;
		value = first & 0x0f;
	} else if ((first & 0xf8) == 0xf0 && first <= 0xf4) {
		length = 4;
		value = first & 0x07;
	} else {
		*codePoint = 0xfffd;
		return 1;
	}
	for (int32 i = 1; i < length; i++) {
		if (i >= available)
			return 0;
		// Only the first byte is used up, so the one that broke the sequence is read afresh: E2 41
		// gives U+FFFD and then 'A'.
		if ((bytes[i] & 0xc0) != 0x80) {
			*codePoint = 0xfffd;
			return 1;
		}
		// Each further byte adds six bits: E2 80 A6 goes from 0x2 to 0x80 to 0x2026, the ellipsis.
		value = (value << 6) | (bytes[i] & 0x3f);
	}
	*codePoint = value;
	return length;
}

}	// namespace BPrivate
