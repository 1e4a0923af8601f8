#include "ScrollTarget.h"

#include <ScrollBar.h>

namespace BPrivate {


ScrollTarget::~ScrollTarget()
{
	// A bar may outlive what it scrolled.
	if (fHorizontalBar != NULL)
		fHorizontalBar->_TargetGone();
	if (fVerticalBar != NULL)
		fVerticalBar->_TargetGone();
}


void
ScrollTarget::TargetedByScrollView(BScrollView*)
{
}


BScrollBar*
ScrollTarget::ScrollBar(orientation direction) const
{
	return direction == B_HORIZONTAL ? fHorizontalBar : fVerticalBar;
}

}	// namespace BPrivate
