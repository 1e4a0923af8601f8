#ifndef _KITS_FONT_ENGINE_H
#define _KITS_FONT_ENGINE_H

#include <SupportDefs.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace BPrivate {

// One rendered glyph, placed relative to the pen on the baseline (left and
// top as FreeType gives them; top is above the baseline): 8-bit coverage to
// blend in the high colour, or, for a colour face, its own pixels.
struct Glyph {
	float					advance;
	int32					left;
	int32					top;
	int32					width;
	int32					height;
	std::vector<uint8>		coverage;
	// Premultiplied 0xAARRGGBB, width by height; empty for coverage glyphs.
	std::vector<uint32>		color;
};

// FreeType behind one mutex: faces are found through fontconfig once, and
// glyphs are cached per face, size and code point. A character the face
// lacks comes from the installed face fontconfig ranks next that has it.
class FontEngine {
public:
	enum Face { kPlain = 0, kBold, kFixed, kFaceCount };

	static	FontEngine&		Default();

	// The glyph for a code point; never NULL (a missing face gives an
	// empty glyph with no advance).
			std::shared_ptr<const Glyph> GlyphFor(uint8 face, float size,
								uint32 codePoint);
			void			GetMetrics(uint8 face, float size, float* ascent,
								float* descent, float* leading);

	// Decodes one UTF-8 character of at most `available` bytes. Returns the
	// bytes it takes, or 0 when the sequence is cut short by the limit.
	// A malformed byte reads as U+FFFD and takes one byte.
	static	int32			DecodeUTF8(const char* text, int32 available,
								uint32* codePoint);

private:
							FontEngine();
							~FontEngine();
	struct FaceData;
			FaceData*		_Face(uint8 face);
			FaceData*		_FallbackFace(uint8 face, uint32 codePoint);
			bool			_SetSize(FaceData* data, float size);
			void			_Render(FaceData* data, uint32 index, Glyph* glyph);

			std::mutex		fLock;
			void*			fLibrary;
			std::unique_ptr<FaceData> fFaces[kFaceCount];
			// Faces for other scripts, by file and index.
			std::map<std::string, std::unique_ptr<FaceData>> fFallbacks;
			std::map<uint64, std::shared_ptr<const Glyph>> fGlyphs;
};

}	// namespace BPrivate

#endif
