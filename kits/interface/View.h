#ifndef _VIEW_H
#define _VIEW_H

#include <Font.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

#include "LineItem.h"
#include "PixelRect.h"

#include <vector>

// View flags.
enum {
	B_FULL_UPDATE_ON_RESIZE = 0x80000000UL,
	_B_RESERVED1_ = 0x40000000UL,
	B_WILL_DRAW = 0x20000000UL,
	B_PULSE_NEEDED = 0x10000000UL,
	B_NAVIGABLE_JUMP = 0x08000000UL,
	B_FRAME_EVENTS = 0x04000000UL,
	B_NAVIGABLE = 0x02000000UL,
	B_SUBPIXEL_PRECISE = 0x01000000UL,
	B_DRAW_ON_CHILDREN = 0x00800000UL
};

// Resizing modes: one nibble per edge (left, top, right, bottom).
#define _rule_(l, t, r, b)	(((l) << 12) | ((t) << 8) | ((r) << 4) | (b))
enum {
	_VIEW_TOP_ = 1,
	_VIEW_LEFT_ = 2,
	_VIEW_BOTTOM_ = 3,
	_VIEW_RIGHT_ = 4,
	_VIEW_CENTER_ = 5
};

#define B_FOLLOW_NONE			0
#define B_FOLLOW_ALL_SIDES		_rule_(_VIEW_TOP_, _VIEW_LEFT_, _VIEW_BOTTOM_, _VIEW_RIGHT_)
#define B_FOLLOW_ALL			B_FOLLOW_ALL_SIDES
#define B_FOLLOW_LEFT			_rule_(0, _VIEW_LEFT_, 0, _VIEW_LEFT_)
#define B_FOLLOW_RIGHT			_rule_(0, _VIEW_RIGHT_, 0, _VIEW_RIGHT_)
#define B_FOLLOW_LEFT_RIGHT		_rule_(0, _VIEW_LEFT_, 0, _VIEW_RIGHT_)
#define B_FOLLOW_H_CENTER		_rule_(0, _VIEW_CENTER_, 0, _VIEW_CENTER_)
#define B_FOLLOW_LEFT_TOP		(B_FOLLOW_LEFT | B_FOLLOW_TOP)
#define B_FOLLOW_TOP			_rule_(_VIEW_TOP_, 0, _VIEW_TOP_, 0)
#define B_FOLLOW_BOTTOM			_rule_(_VIEW_BOTTOM_, 0, _VIEW_BOTTOM_, 0)
#define B_FOLLOW_TOP_BOTTOM		_rule_(_VIEW_TOP_, 0, _VIEW_BOTTOM_, 0)
#define B_FOLLOW_V_CENTER		_rule_(_VIEW_CENTER_, 0, _VIEW_CENTER_, 0)

class BMessage;
class BWindow;

namespace BPrivate {
class Canvas;
class Painter;
}	// namespace BPrivate

struct escapement_delta {
	float		nonspace;
	float		space;
};

enum {
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW
};

// Keeps the drawing state (colours, mode, pen, font, origin, clip) and hands
// each drawing call to the painters, which draw into the window's 32-bit
// buffer clipped to the part of the view that the window shows (and during
// Draw to the update area).
class BView : public BHandler {
public:
							BView(BRect frame, const char* name,
								uint32 resizingMode, uint32 flags);
	virtual					~BView();

	virtual	void			AttachedToWindow();
	virtual	void			AllAttached();
	virtual	void			DetachedFromWindow();
	virtual	void			AllDetached();

	virtual	void			MessageReceived(BMessage* message);

	virtual	void			Draw(BRect updateRect);
	virtual	void			MouseDown(BPoint where);
	virtual	void			MouseUp(BPoint where);
	virtual	void			MouseMoved(BPoint where, uint32 transit,
								const BMessage* dragMessage);
	virtual	void			FrameMoved(BPoint newPosition);
	virtual	void			FrameResized(float newWidth, float newHeight);
	virtual	void			Pulse();
	// A key typed while this view has the window's focus.
	virtual	void			KeyDown(const char* bytes, int32 numBytes);
	virtual	void			KeyUp(const char* bytes, int32 numBytes);
	virtual	void			MakeFocus(bool focus = true);
			bool			IsFocus() const;

			BWindow*		Window() const;
			BView*			Parent() const;

			void			AddChild(BView* child, BView* before = NULL);
			bool			RemoveChild(BView* child);
			bool			RemoveSelf();
			int32			CountChildren() const;
			BView*			ChildAt(int32 index) const;
			BView*			FindView(const char* name) const;

			BRect			Bounds() const;
			BRect			Frame() const;
			void			MoveTo(BPoint where);
			void			MoveTo(float x, float y);
			void			MoveBy(float dx, float dy);
			void			ResizeTo(float width, float height);
			void			ResizeBy(float dx, float dy);

			void			ConvertToScreen(BPoint* point) const;
			BPoint			ConvertToScreen(BPoint point) const;
			void			ConvertToScreen(BRect* rect) const;
			BRect			ConvertToScreen(BRect rect) const;
			void			ConvertFromScreen(BPoint* point) const;
			BPoint			ConvertFromScreen(BPoint point) const;
			void			ConvertToParent(BPoint* point) const;
			BPoint			ConvertToParent(BPoint point) const;
			void			ConvertFromParent(BPoint* point) const;
			BPoint			ConvertFromParent(BPoint point) const;

			uint32			Flags() const;
	virtual	void			SetFlags(uint32 flags);
			uint32			ResizingMode() const;
	virtual	void			SetResizingMode(uint32 mode);
	virtual	void			Hide();
	virtual	void			Show();
			bool			IsHidden() const;

			void			GetMouse(BPoint* location, uint32* buttons,
								bool checkMessageQueue = true);

	virtual	void			SetViewColor(rgb_color color);
			void			SetViewColor(uchar r, uchar g, uchar b, uchar a = 255);
			rgb_color		ViewColor() const;

	virtual	void			SetHighColor(rgb_color color);
			void			SetHighColor(uchar r, uchar g, uchar b, uchar a = 255);
			rgb_color		HighColor() const;
	virtual	void			SetLowColor(rgb_color color);
			void			SetLowColor(uchar r, uchar g, uchar b, uchar a = 255);
			rgb_color		LowColor() const;
	virtual	void			SetDrawingMode(drawing_mode mode);
			drawing_mode	DrawingMode() const;

	virtual	void			SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
			void			GetFont(BFont* font) const;
			void			SetFontSize(float size);
			void			GetFontHeight(font_height* height) const;
			float			StringWidth(const char* string) const;
			float			StringWidth(const char* string, int32 length) const;
			void			TruncateString(BString* inOut, uint32 mode,
								float width) const;

			void			MovePenTo(BPoint point);
			void			MovePenTo(float x, float y);
			void			MovePenBy(float x, float y);
			BPoint			PenLocation() const;

			void			StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
			void			FillRect(BRect rect, pattern p = B_SOLID_HIGH);
			void			StrokeLine(BPoint toPoint, pattern p = B_SOLID_HIGH);
			void			StrokeLine(BPoint start, BPoint end,
								pattern p = B_SOLID_HIGH);

			void			BeginLineArray(int32 count);
			void			AddLine(BPoint start, BPoint end, rgb_color color);
			void			EndLineArray();

			void			DrawString(const char* string,
								escapement_delta* delta = NULL);
			void			DrawString(const char* string, BPoint location,
								escapement_delta* delta = NULL);
			void			DrawString(const char* string, int32 length,
								escapement_delta* delta = NULL);
			void			DrawString(const char* string, int32 length,
								BPoint location, escapement_delta* delta = 0L);

			void			Invalidate(BRect invalRect);
			void			Invalidate();
			void			Flush() const;
			void			Sync() const;

private:
	friend class BWindow;

	typedef BPrivate::LineItem LineItem;
	// Where drawing may go, in whole pixels of the window's buffer.
	typedef BPrivate::PixelRect PixelClip;

			void			_Attach(BWindow* window);
			void			_Detach();
			// Window coordinates of this view's origin.
			BPoint			_WindowOrigin() const;
			// Where drawing may go now, in window coordinates.
			BRect			_ClipRect() const;
			void			_FillPixels(BRect windowRect, rgb_color color);
			// The visible part of the view in window coordinates, without
			// the update area.
			BRect			_VisibleRect() const;
			bool			_PixelClip(PixelClip* clip) const;
	// The pixel clip and window origin outside Draw, kept until a view or
	// window anywhere moves, resizes, hides, shows or changes parents.
			bool			_DrawingArea(PixelClip* clip, BPoint* origin) const;
	static	void			_GeometryChanged();
	// Outside a batch: nothing; in one that is full: more room, then the line.
			void			_AddLineSlowly(BPoint start, BPoint end,
								rgb_color color);
			size_t			_LineCount() const
								{ return fLineCursor - fLineArray.data(); }
			void			_PaintPendingLines();

	static	const size_t	kMaxPendingLines = 4096;
	// The window's bits within clip, for the painters.
			BPrivate::Canvas _Canvas(const PixelClip& clip) const;
	// A painter over _Canvas(clip) in the view's colours and drawing mode.
			BPrivate::Painter _Painter(const PixelClip& clip) const;
			void			_DrawGlyphs(const char* string, int32 length,
								escapement_delta* delta);
			void			_AllAttached();
			void			_InvalidateWindowRect(BRect windowRect);
			void			_ParentResized(float dx, float dy);
			BView*			_ViewAt(BPoint windowPoint);
			bool			_NeedsPulse() const;

			BRect			fFrame;
			uint32			fResizingMode;
			uint32			fFlags;
			BWindow*		fWindow;
			BView*			fParent;
			std::vector<BView*> fChildren;
			bool			fHidden;

			rgb_color		fViewColor;
			rgb_color		fHighColor;
			rgb_color		fLowColor;
			drawing_mode	fDrawingMode;
			BFont			fFont;
			BPoint			fPenLocation;

			// The batch being built, from after the fPendingCount ended
			// items that wait to be painted with the clip and origin they
			// were ended with up to fLineCursor. Outside a batch
			// fLineLimit is fLineCursor, so that AddLine's one test sends
			// it the slow way.
			std::vector<LineItem> fLineArray;
			LineItem*		fLineCursor;
			LineItem*		fLineLimit;
			bool			fInLineArray;
			size_t			fPendingCount;
			PixelClip		fPendingClip;
			BPoint			fPendingOrigin;
			// The geometry the waiting batch was drawn in (0: an update's).
			uint32			fPendingStamp;
			// During Draw: the update area in window coordinates.
			BRect			fUpdateClip;
			bool			fInUpdate;
			// A window resize moved this view, or resized it while it asks
			// for full updates: its next resize update covers all of it.
			bool			fResizeUpdate;

	mutable	uint32			fAreaStamp;
	mutable	bool			fAreaVisible;
	mutable	PixelClip		fAreaClip;
	mutable	BPoint			fAreaOrigin;
};

// In the header: a box of bars adds hundreds of these per frame, and within
// the room asked for each is a plain store.
inline void
BView::AddLine(BPoint start, BPoint end, rgb_color color)
{
	if (__builtin_expect(fLineCursor == fLineLimit, 0)) {
		_AddLineSlowly(start, end, color);
		return;
	}
	*fLineCursor++ = LineItem{start, end, LineItem::Bits(color)};
}


#endif
