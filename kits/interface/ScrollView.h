#ifndef _SCROLL_VIEW_H
#define _SCROLL_VIEW_H

#include <InterfaceDefs.h>
#include <View.h>

class BScrollBar;

// Frames a target view with a border and scroll bars: made around the
// target's frame, which it takes inside itself, the bars beside it.
class BScrollView : public BView {
public:
							BScrollView(const char* name, BView* target,
								uint32 resizingMode = B_FOLLOW_LEFT_TOP,
								uint32 flags = 0, bool horizontal = false,
								bool vertical = false,
								border_style border = B_FANCY_BORDER);
	virtual					~BScrollView();

	virtual	void			Draw(BRect updateRect);

			BScrollBar*		ScrollBar(orientation direction) const;
			BView*			Target() const;
	virtual	void			SetBorder(border_style border);
			border_style	Border() const;

private:
	static	float			_BorderSize(border_style border);
	static	BRect			_ComputeFrame(BRect target, bool horizontal,
								bool vertical, border_style border);
			void			_Layout();

			BView*			fTarget;
			BScrollBar*		fHorizontalBar;
			BScrollBar*		fVerticalBar;
			border_style	fBorder;
};

#endif
