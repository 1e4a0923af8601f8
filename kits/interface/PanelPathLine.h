#ifndef _PANEL_PATH_LINE_H
#define _PANEL_PATH_LINE_H

#include <String.h>
#include <View.h>

namespace BPrivate {

// One line of text, cut in the middle when it is too long: a file panel's
// folder.
class PanelPathLine : public BView {
public:
							PanelPathLine(BRect frame, uint32 resizingMode);

			void			SetText(const char* text);
			const char*		Text() const { return fText.String(); }

	virtual	void			AttachedToWindow();
	virtual	void			Draw(BRect updateRect);

private:
			BString			fText;
};

}	// namespace BPrivate

#endif
