/*
 * Keeps a tree of rectangles in a window and turns drawing calls made in a view's own coordinates
 * into pixels of the window's buffer. A drawing call finds the view's origin in the window and the
 * clip left by its parents, the window and a running update, then hands both to a painter. Changes
 * of place, size or visibility bump one shared stamp, which makes kept clips stale. Finished line
 * arrays are held back, for one view per window at a time, and painted before the next drawing
 * that goes through _Canvas().
 */
#include <View.h>

#include "GlyphPainter.h"
#include "Painter.h"
#include "PixelOps.h"

#include <Display.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <atomic>
#include <string.h>

using BPrivate::Canvas;
using BPrivate::round_edge;

// Bumped by every change that can move a view's pixels or clip; 0 is
// never a current value.
static std::atomic<uint32> sGeometry{1};

// The view has no window until it is attached, and until then its drawing calls paint nothing. An
// fAreaStamp of 0 makes the first drawing work out its area.
BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	:
	BHandler(name),
	fFrame(frame),
	fResizingMode(resizingMode),
	fFlags(flags),
	fWindow(NULL),
	fParent(NULL),
	fHidden(false),
	fViewColor(make_color(255, 255, 255)),
	fHighColor(make_color(0, 0, 0)),
	fLowColor(make_color(255, 255, 255)),
	fDrawingMode(B_OP_COPY),
	fFont(be_plain_font),
	fPenLocation(0, 0),
	fLineCursor(NULL),
	fLineLimit(NULL),
	fInLineArray(false),
	fPendingCount(0),
	fPendingStamp(0),
	fInUpdate(false),
	fResizeUpdate(false),
	fAreaStamp(0),
	fAreaVisible(false)
{
}


// A view owns its children and deletes them with itself. It leaves its parent first, which also
// detaches the whole subtree while the children still exist.
BView::~BView()
{
	if (fParent != NULL)
		fParent->RemoveChild(this);
	else if (fWindow != NULL)
		_Detach();
	while (!fChildren.empty()) {
		BView* child = fChildren.back();
		fChildren.pop_back();
		// Without a parent the child's own destructor does not call RemoveChild() on this view,
		// whose list has already let it go.
		child->fParent = NULL;
		delete child;
	}
}


void
BView::AttachedToWindow()
{
}
void
BView::AllAttached()
{
}
void
BView::DetachedFromWindow()
{
}
void
BView::AllDetached()
{
}
void
BView::KeyDown(const char* bytes, int32 numBytes)
{
}
void
BView::KeyUp(const char* bytes, int32 numBytes)
{
}


// Giving up the focus does nothing unless this view holds it, so a late MakeFocus(false) cannot
// take it from another view.
void
BView::MakeFocus(bool focus)
{
	if (fWindow == NULL)
		return;
	if (focus)
		fWindow->fFocus = this;
	else if (fWindow->fFocus == this)
		fWindow->fFocus = NULL;
}


bool
BView::IsFocus() const
{
	return fWindow != NULL && fWindow->fFocus == this;
}
void
BView::Draw(BRect)
{
}
void
BView::MouseDown(BPoint)
{
}
void
BView::MouseUp(BPoint)
{
}
void
BView::MouseMoved(BPoint, uint32, const BMessage*)
{
}
void
BView::FrameMoved(BPoint)
{
}
void
BView::FrameResized(float, float)
{
}
void
BView::Pulse()
{
}


void
BView::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}


BWindow*
BView::Window() const
{
	return fWindow;
}


BView*
BView::Parent() const
{
	// The window's own top view is not shown to its children.
	if (fParent != NULL && fWindow != NULL && fParent == fWindow->_TopView())
		return NULL;
	return fParent;
}


// #pragma mark - hierarchy

void
BView::AddChild(BView* child, BView* before)
{
	// A view that still has a parent or a window is turned away without a word: it must be removed
	// from the old place first.
	if (child == NULL || child == this || child->fParent != NULL
		|| child->fWindow != NULL)
		return;
	// With before NULL or not a child of this view, the search ends at end() and the child goes
	// last.
	auto position = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(position, child);
	child->fParent = this;
	if (fWindow != NULL) {
		child->_Attach(fWindow);
		// A second pass, so that AllAttached() finds the whole subtree in the window already.
		child->_AllAttached();
		fWindow->_UpdatePulse();
		if (!child->fHidden)
			child->_InvalidateWindowRect(child->_VisibleRect());
	}
}


bool
BView::RemoveChild(BView* child)
{
	if (child == NULL || child->fParent != this)
		return false;
	// Taken first, because _VisibleRect() needs the window that _Detach() clears.
	BRect area = child->_VisibleRect();
	BWindow* window = fWindow;
	if (child->fWindow != NULL)
		child->_Detach();
	fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
	child->fParent = NULL;
	if (window != NULL) {
		window->_UpdatePulse();
		_InvalidateWindowRect(area);
	}
	return true;
}


bool
BView::RemoveSelf()
{
	if (fParent == NULL)
		return false;
	return fParent->RemoveChild(this);
}


int32
BView::CountChildren() const
{
	return (int32)fChildren.size();
}


BView*
BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= (int32)fChildren.size())
		return NULL;
	return fChildren[index];
}


BView*
BView::FindView(const char* name) const
{
	if (name == NULL)
		return NULL;
	// Goes depth first: a child's whole subtree is searched before its next sibling. The view
	// itself is not compared.
	for (BView* child : fChildren) {
		if (child->Name() != NULL && strcmp(child->Name(), name) == 0)
			return child;
		if (BView* found = child->FindView(name))
			return found;
	}
	return NULL;
}


void
BView::_GeometryChanged()
{
	// The count is shared by the views of all windows, so a change anywhere makes each of them
	// work out its kept area again at its next use.
	sGeometry.fetch_add(1, std::memory_order_relaxed);
}


void
BView::_Attach(BWindow* window)
{
	_GeometryChanged();
	// Set before the hook runs, so that AttachedToWindow() can already use Window().
	fWindow = window;
	window->AddHandler(this);
	AttachedToWindow();
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_Attach(window);
}


void
BView::_AllAttached()
{
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_AllAttached();
	AllAttached();
}


void
BView::_Detach()
{
	if (fWindow == NULL)
		return;
	// What it drew stays in the window.
	if (fWindow->fPendingLines == this)
		_PaintPendingLines();
	// Children leave before their parent, the reverse of attaching. fWindow is cleared only at the
	// end, so the hooks still reach the window.
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_Detach();
	DetachedFromWindow();
	AllDetached();
	BWindow* window = fWindow;
	window->_ViewDetached(this);
	window->RemoveHandler(this);
	fWindow = NULL;
	_GeometryChanged();
}


// #pragma mark - geometry

BRect
BView::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}


BRect
BView::Frame() const
{
	return fFrame;
}


void
BView::MoveTo(BPoint where)
{
	MoveTo(where.x, where.y);
}


void
BView::MoveTo(float x, float y)
{
	if (x == fFrame.left && y == fFrame.top)
		return;
	// Both the place left and the place taken need drawing, and the old one can only be read
	// before the frame changes.
	BRect before = _VisibleRect();
	fFrame.OffsetTo(x, y);
	_GeometryChanged();
	if (fWindow != NULL) {
		_InvalidateWindowRect(before);
		_InvalidateWindowRect(_VisibleRect());
	}
	if ((fFlags & B_FRAME_EVENTS) != 0)
		FrameMoved(fFrame.LeftTop());
}


void
BView::MoveBy(float dx, float dy)
{
	MoveTo(fFrame.left + dx, fFrame.top + dy);
}


void
BView::ResizeTo(float width, float height)
{
	if (width < 0)
		width = 0;
	if (height < 0)
		height = 0;
	float dx = width - fFrame.Width();
	float dy = height - fFrame.Height();
	if (dx == 0 && dy == 0)
		return;
	BRect before = _VisibleRect();
	// Edges are inclusive: a width of 9 covers 10 pixels.
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	_GeometryChanged();
	// Children follow before FrameResized() is called, so the hook finds them already in their new
	// places.
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_ParentResized(dx, dy);
	if (fWindow != NULL) {
		_InvalidateWindowRect(before);
		_InvalidateWindowRect(_VisibleRect());
	}
	if ((fFlags & B_FRAME_EVENTS) != 0)
		FrameResized(width, height);
}


void
BView::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}


// How one edge follows its parent's growth: the mode keeps a nibble per edge.
static float
edge_share(uint32 anchor, bool horizontal)
{
	if (anchor == (uint32)(horizontal ? _VIEW_RIGHT_ : _VIEW_BOTTOM_))
		return 1.0f;
	if (anchor == _VIEW_CENTER_)
		return 0.5f;
	return 0.0f;
}


void
BView::_ParentResized(float dx, float dy)
{
	// From the high nibble to the low one the mode holds the top, left, bottom and right edge.
	uint32 leftAnchor = (fResizingMode >> 8) & 0xf;
	uint32 rightAnchor = fResizingMode & 0xf;
	uint32 topAnchor = (fResizingMode >> 12) & 0xf;
	uint32 bottomAnchor = (fResizingMode >> 4) & 0xf;
	BRect frame = fFrame;
	// If the parent grows by 10, a view anchored left and right keeps its left edge and moves its
	// right one by 10, so it grows too. With both edges anchored to the centre each moves by 5:
	// the view shifts and keeps its size.
	frame.left += dx * edge_share(leftAnchor, true);
	frame.right += dx * edge_share(rightAnchor, true);
	frame.top += dy * edge_share(topAnchor, false);
	frame.bottom += dy * edge_share(bottomAnchor, false);
	bool moved = frame.left != fFrame.left || frame.top != fFrame.top;
	float childDx = frame.Width() - fFrame.Width();
	float childDy = frame.Height() - fFrame.Height();
	fFrame = frame;
	// A view that only changed size in place, and did not ask for B_FULL_UPDATE_ON_RESIZE, is not
	// marked.
	if (moved
		|| ((childDx != 0 || childDy != 0)
			&& (fFlags & B_FULL_UPDATE_ON_RESIZE) != 0))
		fResizeUpdate = true;
	_GeometryChanged();
	// Children follow this view's own change in size, not its parent's; a view that merely shifted
	// passes nothing on.
	if (childDx != 0 || childDy != 0) {
		for (size_t i = 0; i < fChildren.size(); i++)
			fChildren[i]->_ParentResized(childDx, childDy);
	}
	if ((fFlags & B_FRAME_EVENTS) != 0) {
		if (moved)
			FrameMoved(fFrame.LeftTop());
		if (childDx != 0 || childDy != 0)
			FrameResized(fFrame.Width(), fFrame.Height());
	}
}


BPoint
BView::_WindowOrigin() const
{
	// Each frame is in its parent's coordinates, so the origins add up: a view at 10 in a parent
	// at 20 starts at 30. The walk uses fParent, so the window's top view, which Parent() leaves
	// out, is counted.
	BPoint origin(fFrame.left, fFrame.top);
	for (BView* parent = fParent; parent != NULL; parent = parent->fParent)
		origin += BPoint(parent->fFrame.left, parent->fFrame.top);
	return origin;
}


void
BView::ConvertToScreen(BPoint* point) const
{
	if (point == NULL)
		return;
	*point += _WindowOrigin();
	if (fWindow != NULL)
		*point += fWindow->Frame().LeftTop();
}


BPoint
BView::ConvertToScreen(BPoint point) const
{
	ConvertToScreen(&point);
	return point;
}


void
BView::ConvertToScreen(BRect* rect) const
{
	if (rect == NULL)
		return;
	BPoint offset = ConvertToScreen(B_ORIGIN);
	rect->OffsetBy(offset);
}


BRect
BView::ConvertToScreen(BRect rect) const
{
	ConvertToScreen(&rect);
	return rect;
}


void
BView::ConvertFromScreen(BPoint* point) const
{
	if (point == NULL)
		return;
	*point -= ConvertToScreen(B_ORIGIN);
}


BPoint
BView::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}


void
BView::ConvertToParent(BPoint* point) const
{
	if (point != NULL)
		*point += fFrame.LeftTop();
}


BPoint
BView::ConvertToParent(BPoint point) const
{
	ConvertToParent(&point);
	return point;
}


void
BView::ConvertFromParent(BPoint* point) const
{
	if (point != NULL)
		*point -= fFrame.LeftTop();
}


BPoint
BView::ConvertFromParent(BPoint point) const
{
	ConvertFromParent(&point);
	return point;
}


// #pragma mark - flags, visibility, pointer

uint32
BView::Flags() const
{
	return fFlags;
}


void
BView::SetFlags(uint32 flags)
{
	fFlags = flags;
	// B_PULSE_NEEDED may have come or gone with the new flags.
	if (fWindow != NULL)
		fWindow->_UpdatePulse();
}


uint32
BView::ResizingMode() const
{
	return fResizingMode;
}


void
BView::SetResizingMode(uint32 mode)
{
	fResizingMode = mode;
}


void
BView::Hide()
{
	if (fHidden)
		return;
	// Read while the view still shows; once fHidden is set the visible area is empty and nothing
	// would be posted.
	BRect area = _VisibleRect();
	fHidden = true;
	_GeometryChanged();
	if (fParent != NULL)
		fParent->_InvalidateWindowRect(area);
}


void
BView::Show()
{
	if (!fHidden)
		return;
	fHidden = false;
	_GeometryChanged();
	// If a parent is still hidden the area is empty and no update is posted.
	_InvalidateWindowRect(_VisibleRect());
}


bool
BView::IsHidden() const
{
	for (const BView* view = this; view != NULL; view = view->fParent) {
		if (view->fHidden)
			return true;
	}
	return fWindow != NULL && fWindow->IsHidden();
}


// Asks the display for the pointer's present state, whatever checkMessageQueue says. Either result
// may be NULL if it is not wanted.
void
BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
	BPoint where;
	uint32 held;
	BPrivate::Display::Default().GetPointer(&where, &held);
	if (location != NULL)
		*location = ConvertFromScreen(where);
	if (buttons != NULL)
		*buttons = held;
}


// #pragma mark - colours and font

void
BView::SetViewColor(rgb_color color)
{
	fViewColor = color;
}


void
BView::SetViewColor(uchar r, uchar g, uchar b, uchar a)
{
	SetViewColor(make_color(r, g, b, a));
}


rgb_color
BView::ViewColor() const
{
	return fViewColor;
}


void
BView::SetHighColor(rgb_color color)
{
	fHighColor = color;
}


void
BView::SetHighColor(uchar r, uchar g, uchar b, uchar a)
{
	SetHighColor(make_color(r, g, b, a));
}


rgb_color
BView::HighColor() const
{
	return fHighColor;
}


void
BView::SetLowColor(rgb_color color)
{
	fLowColor = color;
}


void
BView::SetLowColor(uchar r, uchar g, uchar b, uchar a)
{
	SetLowColor(make_color(r, g, b, a));
}


rgb_color
BView::LowColor() const
{
	return fLowColor;
}


void
BView::SetDrawingMode(drawing_mode mode)
{
	fDrawingMode = mode;
}


drawing_mode
BView::DrawingMode() const
{
	return fDrawingMode;
}


// Takes over only the parts named in mask; the others keep their present setting.
void
BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == NULL)
		return;
	if ((mask & B_FONT_SIZE) != 0)
		fFont.fSize = font->fSize;
	if ((mask & B_FONT_FAMILY_AND_STYLE) != 0)
		fFont.fFace = font->fFace;
}


void
BView::GetFont(BFont* font) const
{
	if (font != NULL)
		*font = fFont;
}


void
BView::SetFontSize(float size)
{
	fFont.SetSize(size);
}


void
BView::GetFontHeight(font_height* height) const
{
	fFont.GetHeight(height);
}


float
BView::StringWidth(const char* string) const
{
	return fFont.StringWidth(string);
}


float
BView::StringWidth(const char* string, int32 length) const
{
	return fFont.StringWidth(string, length);
}


void
BView::TruncateString(BString* inOut, uint32 mode, float width) const
{
	fFont.TruncateString(inOut, mode, width);
}


void
BView::MovePenTo(BPoint point)
{
	fPenLocation = point;
}


void
BView::MovePenTo(float x, float y)
{
	fPenLocation.Set(x, y);
}


void
BView::MovePenBy(float x, float y)
{
	fPenLocation += BPoint(x, y);
}


BPoint
BView::PenLocation() const
{
	return fPenLocation;
}


// #pragma mark - pixels

// The same as BRect's & and OffsetToCopy, kept here where drawing calls
// them for every batch.
static inline void
intersect(BRect& rect, float left, float top, float right, float bottom)
{
	// Without an overlap the edges cross, and IsValid() then tells that nothing is left: 0 to 10
	// cut by 20 to 30 gives left 20 and right 10.
	rect.left = std::max(rect.left, left);
	rect.top = std::max(rect.top, top);
	rect.right = std::min(rect.right, right);
	rect.bottom = std::min(rect.bottom, bottom);
}


// The view's frame in window coordinates, cut by each parent up to the top and then by the window.
// Siblings lying over it are not taken out. The result is invalid when the view is hidden, has no
// window or lies wholly outside a parent.
BRect
BView::_VisibleRect() const
{
	if (fWindow == NULL)
		return BRect();
	for (const BView* view = this; view != NULL; view = view->fParent) {
		if (view->fHidden)
			return BRect();
	}
	BPoint origin = _WindowOrigin();
	BRect visible(origin.x, origin.y, origin.x + fFrame.Width(),
		origin.y + fFrame.Height());
	for (const BView* parent = fParent; parent != NULL;
		 parent = parent->fParent) {
		BPoint at = parent->_WindowOrigin();
		intersect(visible, at.x, at.y, at.x + parent->fFrame.Width(),
			at.y + parent->fFrame.Height());
	}
	intersect(visible, 0, 0, fWindow->fFrame.Width(), fWindow->fFrame.Height());
	return visible;
}


BRect
BView::_ClipRect() const
{
	BRect clip = _VisibleRect();
	// fUpdateClip is in window coordinates like the visible area, so the two can be cut directly.
	if (fInUpdate) {
		intersect(clip, fUpdateClip.left, fUpdateClip.top, fUpdateClip.right,
			fUpdateClip.bottom);
	}
	return clip;
}


bool
BView::_PixelClip(PixelClip* clip) const
{
	if (fWindow == NULL || fWindow->fBits.empty())
		return false;
	BRect rect = _ClipRect();
	if (!rect.IsValid())
		return false;
	// Held to the buffer's own size too, since that is what the pixels are indexed by. The limits
	// are inclusive: in a buffer 100 wide the last column is 99.
	clip->left = std::max(round_edge(rect.left), (int32)0);
	clip->top = std::max(round_edge(rect.top), (int32)0);
	clip->right = std::min(round_edge(rect.right), fWindow->fBitsWidth - 1);
	clip->bottom = std::min(round_edge(rect.bottom), fWindow->fBitsHeight - 1);
	return clip->left <= clip->right && clip->top <= clip->bottom;
}


// Gives the clip and origin for drawing, and false when no pixel can be touched. Outside an update
// both are kept until the geometry stamp changes, so a run of small drawing calls does not walk up
// the parents each time. Inside an update they are worked out afresh, because the kept clip knows
// nothing of fUpdateClip.
bool
BView::_DrawingArea(PixelClip* clip, BPoint* origin) const
{
	if (fInUpdate) {
		*origin = _WindowOrigin();
		return _PixelClip(clip);
	}
	uint32 stamp = sGeometry.load(std::memory_order_relaxed);
	if (stamp != fAreaStamp) {
		fAreaVisible = _PixelClip(&fAreaClip);
		fAreaOrigin = _WindowOrigin();
		fAreaStamp = stamp;
	}
	*clip = fAreaClip;
	*origin = fAreaOrigin;
	return fAreaVisible;
}


// Inline: drawing calls come by the hundred per frame, and the library's
// own calls are not inlined otherwise.
inline Canvas
BView::_Canvas(const PixelClip& clip) const
{
	// Waiting lines were drawn earlier, so they must be in the buffer before anything is put over
	// them.
	fWindow->_PaintPendingLines();
	return Canvas(fWindow->fBits.data(), fWindow->fBitsWidth, clip,
		&fWindow->fDamage);
}


BPrivate::Painter
BView::_Painter(const PixelClip& clip) const
{
	return BPrivate::Painter(_Canvas(clip), fHighColor, fLowColor,
		fDrawingMode);
}


void
BView::_FillPixels(BRect windowRect, rgb_color color)
{
	// A plain copy in one colour, whatever the drawing mode: the layer's own
	// background fill uses it.
	PixelClip clip;
	BPoint origin;
	if (!_DrawingArea(&clip, &origin))
		return;
	_Painter(clip).FillPixels(windowRect, color);
}


void
BView::FillRect(BRect rect, pattern p)
{
	if (!rect.IsValid())
		return;
	BRect windowRect = rect.OffsetByCopy(_WindowOrigin());
	PixelClip clip;
	BPoint origin;
	if (!_DrawingArea(&clip, &origin))
		return;
	_Painter(clip).FillRect(windowRect, p);
}


void
BView::StrokeRect(BRect rect, pattern p)
{
	if (!rect.IsValid())
		return;
	BRect windowRect = rect.OffsetByCopy(_WindowOrigin());
	PixelClip clip;
	BPoint origin;
	if (!_DrawingArea(&clip, &origin))
		return;
	_Painter(clip).StrokeRect(windowRect, p);
}


void
BView::StrokeLine(BPoint toPoint, pattern p)
{
	StrokeLine(fPenLocation, toPoint, p);
}


void
BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
	PixelClip clip;
	if (_PixelClip(&clip)) {
		BPoint origin = _WindowOrigin();
		_Painter(clip).StrokeLine(start + origin, end + origin, p);
	}
	// The pen moves to the end even when no part of the line shows.
	fPenLocation = end;
}


void
BView::BeginLineArray(int32 count)
{
	// New lines go after those still waiting to be painted.
	size_t wanted = fPendingCount
		+ (size_t)std::clamp(count, (int32)1, (int32)4096);
	// The array only grows here and is used again by later batches. The count is just a first
	// guess; _AddLineSlowly() makes more room.
	if (wanted > fLineArray.size())
		fLineArray.resize(wanted);
	// With 30 lines waiting and a count of 10, the new ones start at slot 30. Both pointers are
	// set again because resize() may have moved the storage.
	fLineCursor = fLineArray.data() + fPendingCount;
	fLineLimit = fLineArray.data() + fLineArray.size();
	fInLineArray = true;
}


void
BView::_AddLineSlowly(BPoint start, BPoint end, rgb_color color)
{
	if (!fInLineArray)
		return;
	// Counted before resize(), which may move the storage and leave fLineCursor pointing into the
	// old one.
	size_t count = _LineCount();
	// Doubling keeps regrowth rare: a full array of 40 becomes 80, and one of fewer than 8 becomes
	// 16.
	fLineArray.resize(std::max<size_t>(16, fLineArray.size() * 2));
	fLineCursor = fLineArray.data() + count;
	fLineLimit = fLineArray.data() + fLineArray.size();
	*fLineCursor++ = LineItem{start, end, LineItem::Bits(color)};
}


// Closes the array and leaves its lines waiting behind those of earlier arrays, or drops them when
// nothing of the view shows. A batch that reaches kMaxPendingLines is painted at once.
void
BView::EndLineArray()
{
	if (!fInLineArray)
		return;
	fInLineArray = false;
	const size_t count = _LineCount();
	// The next bar of the same box: nothing moved since the batch began
	// waiting, so it joins it as it is.
	if (fWindow != NULL && fWindow->fPendingLines == this && !fInUpdate
		&& fPendingStamp == sGeometry.load(std::memory_order_relaxed)) {
		fLineLimit = fLineCursor;
		fPendingCount = count;
		if (fPendingCount >= kMaxPendingLines)
			_PaintPendingLines();
		return;
	}
	PixelClip clip;
	BPoint origin;
	if (count == fPendingCount || !_DrawingArea(&clip, &origin)) {
		// Only this array's lines are dropped; those that were waiting before keep their slots at
		// the front.
		fLineCursor = fLineLimit = fLineArray.data() + fPendingCount;
		return;
	}
	fLineLimit = fLineCursor;
	// Painting waits for the next drawing, read of the pixels or flush in
	// the window, so that a box of bars drawn array by array is painted in
	// one run; each batch keeps the clip and origin it was ended with.
	BView* waiting = fWindow->fPendingLines;
	// A batch has a single clip and origin, so lines of another view or another area are painted
	// first. If they are this view's own, say 30 waiting and 10 new, painting moves the 10 to the
	// front and the count taken below is 10.
	if (waiting != NULL
		&& (waiting != this || clip != fPendingClip
			|| origin != fPendingOrigin)) {
		waiting->_PaintPendingLines();
	}
	fPendingClip = clip;
	fPendingOrigin = origin;
	// A batch ended inside an update has its clip cut to that update. The stamp 0 keeps later
	// arrays from joining it by the short way above.
	fPendingStamp = fInUpdate ? 0 : sGeometry.load(std::memory_order_relaxed);
	fPendingCount = _LineCount();
	fWindow->fPendingLines = this;
	if (fPendingCount >= kMaxPendingLines)
		_PaintPendingLines();
}


// Paints the batch with the clip and origin kept when it was ended, not the present ones, then
// frees its slots. An array may still be open while this runs, as when drawing comes between
// BeginLineArray() and EndLineArray().
void
BView::_PaintPendingLines()
{
	if (fPendingCount > 0 && fWindow != NULL) {
		// Built here and not by _Canvas(), which would call this method again.
		const Canvas canvas(fWindow->fBits.data(), fWindow->fBitsWidth,
			fPendingClip, &fWindow->fDamage);
		BPrivate::Painter(canvas, fHighColor, fLowColor, B_OP_COPY)
			.StrokeLines(fLineArray.data(), fPendingCount, fPendingOrigin);
	}
	// Lines of an array still open move up to the front.
	LineItem* first = fLineArray.data();
	// With 30 lines waiting and 5 open in an array of 64, the 5 move to slots 0 to 4 and 59 are
	// free again.
	size_t open = _LineCount() - fPendingCount;
	std::copy(first + fPendingCount, first + fPendingCount + open, first);
	fLineCursor = first + open;
	fLineLimit = fInLineArray ? first + fLineArray.size() : fLineCursor;
	fPendingCount = 0;
	if (fWindow != NULL && fWindow->fPendingLines == this)
		fWindow->fPendingLines = NULL;
}


// #pragma mark - text

void
BView::_DrawGlyphs(const char* string, int32 length, escapement_delta* delta)
{
	if (string == NULL || length < 1)
		return;
	PixelClip clip;
	bool visible = _PixelClip(&clip);
	BPoint origin = _WindowOrigin();
	if (!visible) {
		// Nothing shows, but the pen moves past the string all the same.
		BPrivate::GlyphPainter(NULL, fHighColor)
			.DrawString(fFont.fFace, fFont.fSize, string, length, delta, origin,
				&fPenLocation);
		return;
	}
	const Canvas canvas = _Canvas(clip);
	BPrivate::GlyphPainter(&canvas, fHighColor)
		.DrawString(fFont.fFace, fFont.fSize, string, length, delta, origin,
			&fPenLocation);
}


void
BView::DrawString(const char* string, escapement_delta* delta)
{
	if (string != NULL)
		_DrawGlyphs(string, (int32)strlen(string), delta);
}


void
BView::DrawString(const char* string, BPoint location, escapement_delta* delta)
{
	// The pen goes to location even if string is NULL and nothing is drawn.
	fPenLocation = location;
	DrawString(string, delta);
}


void
BView::DrawString(const char* string, int32 length, escapement_delta* delta)
{
	_DrawGlyphs(string, length, delta);
}


void
BView::DrawString(const char* string, int32 length, BPoint location,
	escapement_delta* delta)
{
	fPenLocation = location;
	_DrawGlyphs(string, length, delta);
}


// #pragma mark - updates

void
BView::_InvalidateWindowRect(BRect windowRect)
{
	// An invalid rectangle stands for nothing visible, so callers can pass on what _VisibleRect()
	// gives without testing it.
	if (fWindow != NULL && windowRect.IsValid())
		fWindow->_PostUpdate(windowRect, false);
}


void
BView::Invalidate(BRect invalRect)
{
	if (fWindow == NULL || !invalRect.IsValid())
		return;
	// Only the part that shows is posted; a rectangle wholly outside it becomes invalid and is
	// dropped.
	_InvalidateWindowRect(
		invalRect.OffsetByCopy(_WindowOrigin()) & _VisibleRect());
}


void
BView::Invalidate()
{
	Invalidate(Bounds());
}


void
BView::Flush() const
{
	if (fWindow != NULL)
		fWindow->_Flush();
}


void
BView::Sync() const
{
	Flush();
}


// Finds the deepest visible view under a point given in window coordinates, or NULL if the point
// is outside this one. A child's area is already cut by its parents, so a part that sticks out of
// them is not hit.
BView*
BView::_ViewAt(BPoint windowPoint)
{
	if (fHidden)
		return NULL;
	BRect area = _VisibleRect();
	// Pixel (x, y) spans [x, x + 1): the right and bottom edges are inclusive.
	if (!area.IsValid() || windowPoint.x < area.left
		|| windowPoint.x >= area.right + 1 || windowPoint.y < area.top
		|| windowPoint.y >= area.bottom + 1)
		return NULL;
	// Searched from the last child back, so where siblings overlap the later one in the list wins.
	for (auto it = fChildren.rbegin(); it != fChildren.rend(); ++it) {
		if (BView* found = (*it)->_ViewAt(windowPoint))
			return found;
	}
	return this;
}


// True if this view or one anywhere below it asks for pulses; hidden views count as well. Adding
// or removing a child or changing flags can alter the answer, which is why those calls end in
// _UpdatePulse().
bool
BView::_NeedsPulse() const
{
	if ((fFlags & B_PULSE_NEEDED) != 0)
		return true;
	for (const BView* child : fChildren) {
		if (child->_NeedsPulse())
			return true;
	}
	return false;
}
