/*
 * A rectangle held as four float edges, open to direct change. Nothing keeps left below right or
 * top below bottom: an inverted rectangle is a legal value that means empty, and IsValid() tells
 * it apart. Overloads taking a BPoint pass its x and y to the float versions, so behavior is
 * changed there.
 */
#ifndef _RECT_H
#define _RECT_H

#include <Point.h>

// Edges are inclusive pixel positions: a rectangle from 0 to 33 has a
// Width() of 33 and covers 34 pixels.
class BRect {
public:
			float			left;
			float			top;
			float			right;
			float			bottom;

							// Starts out invalid, so it can be the seed of a union: operator|
							// returns the other rectangle unchanged.
							BRect() : left(0), top(0), right(-1), bottom(-1) {}
							// Edges are stored as given, not sorted.
							BRect(float l, float t, float r, float b)
								: left(l), top(t), right(r), bottom(b) {}
							BRect(BPoint leftTop, BPoint rightBottom)
								: left(leftTop.x), top(leftTop.y),
								  right(rightBottom.x), bottom(rightBottom.y) {}

			void			Set(float l, float t, float r, float b)
								{ left = l; top = t; right = r; bottom = b; }
			void			PrintToStream() const;

			BPoint			LeftTop() const { return BPoint(left, top); }
			BPoint			RightBottom() const { return BPoint(right, bottom); }
			BPoint			LeftBottom() const { return BPoint(left, bottom); }
			BPoint			RightTop() const { return BPoint(right, top); }

			// Moves one corner while the opposite one stays, so the size changes; OffsetTo keeps
			// the size.
			void			SetLeftTop(BPoint p) { left = p.x; top = p.y; }
			void			SetRightBottom(BPoint p) { right = p.x; bottom = p.y; }

			void			InsetBy(float dx, float dy);
			void			InsetBy(BPoint delta) { InsetBy(delta.x, delta.y); }
			void			OffsetBy(float dx, float dy);
			void			OffsetBy(BPoint delta) { OffsetBy(delta.x, delta.y); }
			void			OffsetTo(float x, float y);
			void			OffsetTo(BPoint point) { OffsetTo(point.x, point.y); }

			BRect&			InsetBySelf(float dx, float dy);
			BRect&			InsetBySelf(BPoint delta)
								{ return InsetBySelf(delta.x, delta.y); }
			BRect&			OffsetBySelf(float dx, float dy);
			BRect&			OffsetBySelf(BPoint delta)
								{ return OffsetBySelf(delta.x, delta.y); }
			BRect&			OffsetToSelf(float x, float y);
			BRect&			OffsetToSelf(BPoint point)
								{ return OffsetToSelf(point.x, point.y); }

			BRect			InsetByCopy(float dx, float dy) const;
			BRect			InsetByCopy(BPoint delta) const
								{ return InsetByCopy(delta.x, delta.y); }
			BRect			OffsetByCopy(float dx, float dy) const;
			BRect			OffsetByCopy(BPoint delta) const
								{ return OffsetByCopy(delta.x, delta.y); }
			BRect			OffsetToCopy(float x, float y) const;
			BRect			OffsetToCopy(BPoint point) const
								{ return OffsetToCopy(point.x, point.y); }

			bool			operator==(BRect other) const;
			bool			operator!=(BRect other) const;
			// Check the result with IsValid() before using its size.
			BRect			operator&(BRect other) const;
			BRect			operator|(BRect other) const;

			// Equal edges are valid: 0 to 0 has a Width() of 0 and covers one pixel.
			bool			IsValid() const { return left <= right && top <= bottom; }
			// Negative when the edges are inverted; a default rectangle gives -1.
			float			Width() const { return right - left; }
			int32			IntegerWidth() const;
			float			Height() const { return bottom - top; }
			int32			IntegerHeight() const;

			bool			Intersects(BRect rect) const;
			// Points on the right and bottom edges are inside too.
			bool			Contains(BPoint point) const;
			bool			Contains(BRect rect) const;
};

#endif
