#ifndef _KITS_SCROLL_TARGET_H
#define _KITS_SCROLL_TARGET_H

#include <InterfaceDefs.h>
#include <Point.h>

class BScrollBar;
class BScrollView;

namespace BPrivate {

// A view that scrolls its own contents: this kit's views keep their
// bounds at the origin, so a scroll bar moves what such a view shows
// through this, and the view sets its bars' ranges as its contents change.
class ScrollTarget {
public:
	virtual					~ScrollTarget();

	virtual	void			ScrollTo(BPoint where) = 0;
	virtual	BPoint			ScrollPosition() const = 0;
	virtual	void			TargetedByScrollView(BScrollView* scrollView);

			BScrollBar*		ScrollBar(orientation direction) const;

private:
	friend class ::BScrollBar;
			BScrollBar*		fHorizontalBar = NULL;
			BScrollBar*		fVerticalBar = NULL;
};

}	// namespace BPrivate

#endif
