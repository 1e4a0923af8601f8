#ifndef _FONT_H
#define _FONT_H

#include <SupportDefs.h>

struct font_height {
	float		ascent;
	float		descent;
	float		leading;
};

class BString;

// Where TruncateString takes characters out.
enum {
	B_TRUNCATE_END = 0,
	B_TRUNCATE_BEGINNING = 1,
	B_TRUNCATE_MIDDLE = 2,
	B_TRUNCATE_SMART = 3
};

enum {
	B_FONT_FAMILY_AND_STYLE = 0x00000001,
	B_FONT_SIZE = 0x00000002,
	B_FONT_ALL = 0x000001FF
};

// The face is the one fontconfig finds for the pattern in KITS_PLAIN_FONT
// (a family name or a font file), "DejaVu Sans" by default, at 10 points.
class BFont {
public:
							BFont();
							BFont(const BFont& font);
							BFont(const BFont* font);

			BFont&			operator=(const BFont& font);
			bool			operator==(const BFont& font) const;
			bool			operator!=(const BFont& font) const;

			void			SetSize(float size);
			float			Size() const;

			float			StringWidth(const char* string) const;
			float			StringWidth(const char* string, int32 length) const;
			void			GetHeight(font_height* height) const;

	// Shortens the string until it fits in width, putting "…" where
	// characters went; a string that fits is left as it is.
			void			TruncateString(BString* inOut, uint32 mode,
								float width) const;

private:
	friend class BView;
			float			fSize;
			// Which of the layer's faces (BPrivate::FontEngine::Face).
			uint8			fFace;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;

#endif
