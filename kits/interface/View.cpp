#include <View.h>

#include "FontEngine.h"

#include <Display.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdlib.h>
#include <string.h>

using BPrivate::FontEngine;

// Bumped by every change that can move a view's pixels or clip; 0 is
// never a current value.
static std::atomic<uint32> sGeometry{1};

static inline int32
round_edge(float value)
{
	return (int32)std::floor(value + 0.5f);
}

// A row of count pixels in one value: eight at a time in 64-bit stores,
// which the compiler pairs, where a plain loop would go one by one.
static inline void
fill_row(uint32* row, int32 count, uint32 value)
{
	const uint64 two = ((uint64)value << 32) | value;
	for (; count >= 8; count -= 8, row += 8) {
		memcpy(row, &two, 8);
		memcpy(row + 2, &two, 8);
		memcpy(row + 4, &two, 8);
		memcpy(row + 6, &two, 8);
	}
	for (; count > 0; count--)
		*row++ = value;
}

static inline uint32
pixel_of(rgb_color color)
{
	return 0xff000000u | ((uint32)color.red << 16) | ((uint32)color.green << 8)
		| color.blue;
}

// color over the pixel old, with coverage alpha out of 255.
static inline uint32
blend(uint32 old, rgb_color color, uint32 alpha)
{
	uint32 r = (color.red * alpha + ((old >> 16) & 0xff) * (255 - alpha) + 127)
		/ 255;
	uint32 g = (color.green * alpha + ((old >> 8) & 0xff) * (255 - alpha) + 127)
		/ 255;
	uint32 b = (color.blue * alpha + (old & 0xff) * (255 - alpha) + 127) / 255;
	return 0xff000000u | (r << 16) | (g << 8) | b;
}

// A premultiplied 0xAARRGGBB pixel over the pixel old.
static inline uint32
over(uint32 old, uint32 color)
{
	uint32 alpha = color >> 24;
	if (alpha == 0)
		return old;
	uint32 result = 0xff000000u;
	for (int shift = 0; shift < 24; shift += 8) {
		uint32 channel = ((color >> shift) & 0xff)
			+ ((((old >> shift) & 0xff) * (255 - alpha) + 127) / 255);
		result |= std::min(channel, (uint32)255) << shift;
	}
	return result;
}

static inline bool
pattern_bit(const pattern& p, int32 x, int32 y)
{
	return (p.data[y & 7] >> (7 - (x & 7))) & 1;
}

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
	fLineCount(0),
	fInLineArray(false),
	fInUpdate(false),
	fResizeUpdate(false),
	fAreaStamp(0),
	fAreaVisible(false)
{
}

BView::~BView()
{
	if (fParent != NULL)
		fParent->RemoveChild(this);
	else if (fWindow != NULL)
		_Detach();
	while (!fChildren.empty()) {
		BView* child = fChildren.back();
		fChildren.pop_back();
		child->fParent = NULL;
		delete child;
	}
}

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::KeyDown(const char* bytes, int32 numBytes) {}
void BView::KeyUp(const char* bytes, int32 numBytes) {}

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
void BView::Draw(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::Pulse() {}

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
	if (child == NULL || child == this || child->fParent != NULL
		|| child->fWindow != NULL)
		return;
	auto position = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(position, child);
	child->fParent = this;
	if (fWindow != NULL) {
		child->_Attach(fWindow);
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
	sGeometry.fetch_add(1, std::memory_order_relaxed);
}

void
BView::_Attach(BWindow* window)
{
	_GeometryChanged();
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
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	_GeometryChanged();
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
	uint32 leftAnchor = (fResizingMode >> 8) & 0xf;
	uint32 rightAnchor = fResizingMode & 0xf;
	uint32 topAnchor = (fResizingMode >> 12) & 0xf;
	uint32 bottomAnchor = (fResizingMode >> 4) & 0xf;
	BRect frame = fFrame;
	frame.left += dx * edge_share(leftAnchor, true);
	frame.right += dx * edge_share(rightAnchor, true);
	frame.top += dy * edge_share(topAnchor, false);
	frame.bottom += dy * edge_share(bottomAnchor, false);
	bool moved = frame.left != fFrame.left || frame.top != fFrame.top;
	float childDx = frame.Width() - fFrame.Width();
	float childDy = frame.Height() - fFrame.Height();
	fFrame = frame;
	if (moved || ((childDx != 0 || childDy != 0)
			&& (fFlags & B_FULL_UPDATE_ON_RESIZE) != 0))
		fResizeUpdate = true;
	_GeometryChanged();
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
	rect.left = std::max(rect.left, left);
	rect.top = std::max(rect.top, top);
	rect.right = std::min(rect.right, right);
	rect.bottom = std::min(rect.bottom, bottom);
}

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
	for (const BView* parent = fParent; parent != NULL; parent = parent->fParent) {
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
	clip->left = std::max(round_edge(rect.left), (int32)0);
	clip->top = std::max(round_edge(rect.top), (int32)0);
	clip->right = std::min(round_edge(rect.right), fWindow->fBitsWidth - 1);
	clip->bottom = std::min(round_edge(rect.bottom), fWindow->fBitsHeight - 1);
	return clip->left <= clip->right && clip->top <= clip->bottom;
}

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

rgb_color
BView::_PatternColor(const pattern& p) const
{
	if (p == B_SOLID_LOW)
		return fLowColor;
	return fHighColor;
}

void
BView::_Plot(const PixelClip& clip, int32 x, int32 y, const pattern& p)
{
	if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom)
		return;
	uint32& target = fWindow->fBits[(size_t)y * fWindow->fBitsWidth + x];
	bool high = pattern_bit(p, x, y);
	switch (fDrawingMode) {
		case B_OP_OVER:
			// Low pixels of a pattern let the background through.
			if (high)
				target = pixel_of(fHighColor);
			break;
		case B_OP_ERASE:
			if (high)
				target = pixel_of(fLowColor);
			break;
		case B_OP_INVERT:
			if (high)
				target = (~target & 0x00ffffffu) | 0xff000000u;
			break;
		case B_OP_ALPHA:
		{
			rgb_color color = high ? fHighColor : fLowColor;
			target = blend(target, color, color.alpha);
			break;
		}
		default:
			target = pixel_of(high ? fHighColor : fLowColor);
			break;
	}
}

bool
BView::_PixelArea(BRect windowRect, PixelClip* area) const
{
	BPoint origin;
	if (!_DrawingArea(area, &origin))
		return false;
	area->left = std::max(round_edge(windowRect.left), area->left);
	area->top = std::max(round_edge(windowRect.top), area->top);
	area->right = std::min(round_edge(windowRect.right), area->right);
	area->bottom = std::min(round_edge(windowRect.bottom), area->bottom);
	return area->left <= area->right && area->top <= area->bottom;
}

void
BView::_FillPixels(BRect windowRect, rgb_color color)
{
	// A plain copy in one colour, whatever the drawing mode: the layer's own
	// background fill uses it.
	PixelClip area;
	if (!_PixelArea(windowRect, &area))
		return;
	uint32 value = pixel_of(color);
	for (int32 y = area.top; y <= area.bottom; y++) {
		uint32* row = fWindow->fBits.data() + (size_t)y * fWindow->fBitsWidth;
		fill_row(row + area.left, area.right - area.left + 1, value);
	}
	fWindow->_Damage(area.left, area.top, area.right, area.bottom);
}

void
BView::_FillPattern(BRect windowRect, const pattern& p)
{
	if (fDrawingMode == B_OP_COPY && (p == B_SOLID_HIGH || p == B_SOLID_LOW)) {
		_FillPixels(windowRect, _PatternColor(p));
		return;
	}
	PixelClip area;
	if (!_PixelArea(windowRect, &area))
		return;
	for (int32 y = area.top; y <= area.bottom; y++) {
		for (int32 x = area.left; x <= area.right; x++)
			_Plot(area, x, y, p);
	}
	fWindow->_Damage(area.left, area.top, area.right, area.bottom);
}

void
BView::FillRect(BRect rect, pattern p)
{
	if (!rect.IsValid())
		return;
	_FillPattern(rect.OffsetByCopy(_WindowOrigin()), p);
}

void
BView::StrokeRect(BRect rect, pattern p)
{
	if (!rect.IsValid())
		return;
	BRect windowRect = rect.OffsetByCopy(_WindowOrigin());
	int32 left = round_edge(windowRect.left);
	int32 top = round_edge(windowRect.top);
	int32 right = round_edge(windowRect.right);
	int32 bottom = round_edge(windowRect.bottom);
	if (left > right || top > bottom)
		return;
	_FillPattern(BRect(left, top, right, top), p);
	if (bottom > top)
		_FillPattern(BRect(left, bottom, right, bottom), p);
	if (bottom - top >= 2) {
		_FillPattern(BRect(left, top + 1, left, bottom - 1), p);
		if (right > left)
			_FillPattern(BRect(right, top + 1, right, bottom - 1), p);
	}
}

void
BView::_DrawLine(const PixelClip& clip, BPoint a, BPoint b, const pattern* p,
	rgb_color color)
{
	int32 x0 = round_edge(a.x);
	int32 y0 = round_edge(a.y);
	int32 x1 = round_edge(b.x);
	int32 y1 = round_edge(b.y);
	// Lines here are short; a cheap test keeps wild coordinates from
	// walking millions of pixels outside the buffer.
	if ((x0 < clip.left && x1 < clip.left) || (x0 > clip.right && x1 > clip.right)
		|| (y0 < clip.top && y1 < clip.top)
		|| (y0 > clip.bottom && y1 > clip.bottom))
		return;
	int64 dx = std::abs((int64)x1 - x0);
	int64 dy = -std::abs((int64)y1 - y0);
	int32 sx = x0 < x1 ? 1 : -1;
	int32 sy = y0 < y1 ? 1 : -1;
	int64 error = dx + dy;
	const uint32 value = pixel_of(color);
	// Whatever the line touches lies in its box, clipped.
	fWindow->_Damage(std::max(std::min(x0, x1), clip.left),
		std::max(std::min(y0, y1), clip.top),
		std::min(std::max(x0, x1), clip.right),
		std::min(std::max(y0, y1), clip.bottom));
	while (true) {
		if (p != NULL)
			_Plot(clip, x0, y0, *p);
		else if (x0 >= clip.left && x0 <= clip.right && y0 >= clip.top
			&& y0 <= clip.bottom)
			fWindow->fBits[(size_t)y0 * fWindow->fBitsWidth + x0] = value;
		if (x0 == x1 && y0 == y1)
			break;
		int64 twice = 2 * error;
		if (twice >= dy) {
			error += dy;
			x0 += sx;
		}
		if (twice <= dx) {
			error += dx;
			y0 += sy;
		}
	}
}

void
BView::_StrokePattern(BPoint a, BPoint b, const pattern& p)
{
	PixelClip clip;
	if (!_PixelClip(&clip))
		return;
	BPoint origin = _WindowOrigin();
	_DrawLine(clip, a + origin, b + origin, &p, fHighColor);
}

void
BView::StrokeLine(BPoint toPoint, pattern p)
{
	StrokeLine(fPenLocation, toPoint, p);
}

void
BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
	_StrokePattern(start, end, p);
	fPenLocation = end;
}

void
BView::BeginLineArray(int32 count)
{
	fLineCount = 0;
	if (count > 0 && (size_t)count > fLineArray.size())
		fLineArray.resize((size_t)std::min(count, (int32)4096));
	fInLineArray = true;
}

void
BView::_GrowLineArray()
{
	fLineArray.resize(std::max<size_t>(16, fLineArray.size() * 2));
}

// floor(value + 0.5) without the library's general rounding, for the
// coordinates drawing meets; false for those far outside any buffer.
static inline bool
quick_round(float value, int32* result)
{
	float shifted = value + 0.5f;
	if (!(shifted > -1073741824.0f && shifted < 1073741824.0f))
		return false;
	int32 truncated = (int32)shifted;
	*result = truncated - ((float)truncated > shifted ? 1 : 0);
	return true;
}

// Single pixels, the commonest lines of all, in a run that calls nothing so
// that its values stay in registers. Pixel x covers [x - 0.5, x + 0.5) of
// the view's coordinates; the clip's edges are never negative, so inside it
// truncation is floor, and whatever lies outside (NaN too) is skipped.
namespace {
struct PointRun {
	const float		clipLeft;
	const float		clipTop;
	const float		clipRight;
	const float		clipBottom;
	const float		x;
	const float		y;
	uint32* const	bits;
	const int32		stride;
	int32			left;
	int32			top;
	int32			right = -1;
	int32			bottom = -1;

	template<typename Clip>
	PointRun(const Clip& clip, BPoint origin, uint32* bits, int32 stride)
		:
		clipLeft(clip.left), clipTop(clip.top), clipRight(clip.right + 1),
		clipBottom(clip.bottom + 1), x(origin.x + 0.5f), y(origin.y + 0.5f),
		bits(bits), stride(stride), left(clip.right + 1), top(clip.bottom + 1)
	{
	}

	// From items[i] on, up to the first item that is not a single pixel;
	// returns its index (or count).
	template<typename Item>
	size_t Plot(const Item* items, size_t i, size_t count)
	{
		int32 l = left, t = top, r = right, b = bottom;
		for (; i < count; i++) {
			const Item& item = items[i];
			// Compared as bits: a -0 against a 0 goes the general way,
			// which draws the same pixel.
			static_assert(sizeof(BPoint) == sizeof(uint64));
			uint64 start, end;
			memcpy(&start, &item.start, sizeof(start));
			memcpy(&end, &item.end, sizeof(end));
			if (start != end)
				break;
			const float px = item.start.x + x;
			const float py = item.start.y + y;
			if (!(px >= clipLeft && px < clipRight && py >= clipTop
					&& py < clipBottom))
				continue;
			const int32 column = (int32)px;
			const int32 row = (int32)py;
			bits[(size_t)row * stride + column] = pixel_of(item.color);
			l = std::min(l, column);
			t = std::min(t, row);
			r = std::max(r, column);
			b = std::max(b, row);
		}
		left = l;
		top = t;
		right = r;
		bottom = b;
		return i;
	}
};
}	// namespace

void
BView::EndLineArray()
{
	if (!fInLineArray)
		return;
	PixelClip clip;
	BPoint origin;
	if (fLineCount > 0 && _DrawingArea(&clip, &origin)) {
		const int32 stride = fWindow->fBitsWidth;
		uint32* const bits = fWindow->fBits.data();
		int32 damageLeft = clip.right + 1;
		int32 damageTop = clip.bottom + 1;
		int32 damageRight = clip.left - 1;
		int32 damageBottom = clip.top - 1;
		PointRun points(clip, origin, bits, stride);
		const LineItem* const items = fLineArray.data();
		for (size_t i = 0; i < fLineCount; i++) {
			i = points.Plot(items, i, fLineCount);
			if (i == fLineCount)
				break;
			const LineItem& item = items[i];
			int32 x0, y0, x1, y1;
			if (!quick_round(item.start.x + origin.x, &x0)
				|| !quick_round(item.start.y + origin.y, &y0)
				|| !quick_round(item.end.x + origin.x, &x1)
				|| !quick_round(item.end.y + origin.y, &y1)
				|| (x0 != x1 && y0 != y1)) {
				_DrawLine(clip, item.start + origin, item.end + origin, NULL,
					item.color);
				continue;
			}
			// A row or a column: the clipped span is the same set of
			// pixels as stepping along it.
			int32 left = std::max(std::min(x0, x1), clip.left);
			int32 right = std::min(std::max(x0, x1), clip.right);
			int32 top = std::max(std::min(y0, y1), clip.top);
			int32 bottom = std::min(std::max(y0, y1), clip.bottom);
			if (left > right || top > bottom)
				continue;
			const uint32 value = pixel_of(item.color);
			uint32* pixel = bits + (size_t)top * stride + left;
			if (top == bottom)
				fill_row(pixel, right - left + 1, value);
			else {
				for (int32 y = top; y <= bottom; y++, pixel += stride)
					*pixel = value;
			}
			damageLeft = std::min(damageLeft, left);
			damageTop = std::min(damageTop, top);
			damageRight = std::max(damageRight, right);
			damageBottom = std::max(damageBottom, bottom);
		}
		fWindow->_Damage(damageLeft, damageTop, damageRight, damageBottom);
		fWindow->_Damage(points.left, points.top, points.right, points.bottom);
	}
	fLineCount = 0;
	fInLineArray = false;
}

// #pragma mark - text

void
BView::_DrawGlyphs(const char* string, int32 length, escapement_delta* delta)
{
	if (string == NULL || length < 1)
		return;
	int32 available = (int32)strnlen(string, (size_t)length);
	PixelClip clip;
	bool visible = _PixelClip(&clip);
	BPoint origin = _WindowOrigin();
	FontEngine& engine = FontEngine::Default();
	int32 offset = 0;
	while (offset < available) {
		uint32 codePoint;
		int32 taken = FontEngine::DecodeUTF8(string + offset, available - offset,
			&codePoint);
		if (taken == 0)
			break;
		offset += taken;
		std::shared_ptr<const BPrivate::Glyph> glyph
			= engine.GlyphFor(fFont.fFace, fFont.fSize, codePoint);
		if (visible && glyph->width > 0) {
			int32 x0 = round_edge(fPenLocation.x + origin.x) + glyph->left;
			int32 y0 = round_edge(fPenLocation.y + origin.y) - glyph->top;
			int32 fromX = std::max(clip.left - x0, (int32)0);
			int32 toX = std::min(clip.right - x0, glyph->width - 1);
			int32 fromY = std::max(clip.top - y0, (int32)0);
			int32 toY = std::min(clip.bottom - y0, glyph->height - 1);
			const bool inColor = !glyph->color.empty();
			for (int32 gy = fromY; gy <= toY; gy++) {
				uint32* row = fWindow->fBits.data()
					+ (size_t)(y0 + gy) * fWindow->fBitsWidth + x0;
				if (inColor) {
					const uint32* color = glyph->color.data()
						+ (size_t)gy * glyph->width;
					for (int32 gx = fromX; gx <= toX; gx++)
						row[gx] = over(row[gx], color[gx]);
					continue;
				}
				const uint8* coverage = glyph->coverage.data()
					+ (size_t)gy * glyph->width;
				for (int32 gx = fromX; gx <= toX; gx++) {
					if (coverage[gx] != 0)
						row[gx] = blend(row[gx], fHighColor, coverage[gx]);
				}
			}
			if (fromX <= toX && fromY <= toY)
				fWindow->_Damage(x0 + fromX, y0 + fromY, x0 + toX, y0 + toY);
		}
		fPenLocation.x += glyph->advance;
		if (delta != NULL)
			fPenLocation.x += codePoint == ' ' ? delta->space : delta->nonspace;
	}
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
	if (fWindow != NULL && windowRect.IsValid())
		fWindow->_PostUpdate(windowRect, false);
}

void
BView::Invalidate(BRect invalRect)
{
	if (fWindow == NULL || !invalRect.IsValid())
		return;
	_InvalidateWindowRect(invalRect.OffsetByCopy(_WindowOrigin()) & _VisibleRect());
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
	for (auto it = fChildren.rbegin(); it != fChildren.rend(); ++it) {
		if (BView* found = (*it)->_ViewAt(windowPoint))
			return found;
	}
	return this;
}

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
