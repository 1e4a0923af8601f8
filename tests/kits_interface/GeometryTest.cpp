/*
 * Checks rectangle and point arithmetic by value, with no window or view involved.
 */
#include <Rect.h>

#include <gtest/gtest.h>

TEST(RectTest, EdgesAreInclusive)
{
	BRect box(0, 0, 33, 15);
	EXPECT_FLOAT_EQ(33, box.Width());
	EXPECT_FLOAT_EQ(15, box.Height());
	EXPECT_EQ(33, box.IntegerWidth());
	// A fractional width rounds up, so 0.25 counts as 1.
	EXPECT_EQ(1, BRect(0, 0, 0.25f, 0).IntegerWidth());
	EXPECT_TRUE(box.Contains(BPoint(33, 15)));
	// The point is compared as it is, not rounded to a pixel first: 33.5 is past the edge at 33.
	EXPECT_FALSE(box.Contains(BPoint(33.5f, 15)));
	EXPECT_TRUE(box.Contains(BRect(0, 0, 33, 15)));
	EXPECT_FALSE(BRect().IsValid());
}


TEST(RectTest, MovingAndInsetting)
{
	BRect box(0, 0, 33, 15);
	box.OffsetTo(BPoint(10, 20));
	EXPECT_EQ(BRect(10, 20, 43, 35), box);
	// All four edges move inwards, so the width shrinks by 2, from 33 to 31.
	box.InsetBy(1, 1);
	EXPECT_EQ(BRect(11, 21, 42, 34), box);
	box.OffsetBy(-11, -21);
	EXPECT_EQ(BRect(0, 0, 31, 13), box);
	// The copy is moved and box itself stays, as the next check confirms.
	EXPECT_EQ(BRect(5, 5, 36, 18), box.OffsetByCopy(5, 5));
	EXPECT_EQ(BRect(0, 0, 31, 13), box);
}


TEST(RectTest, IntersectionAndUnion)
{
	BRect a(0, 0, 10, 10);
	BRect b(5, 5, 20, 20);
	EXPECT_EQ(BRect(5, 5, 10, 10), a & b);
	EXPECT_EQ(BRect(0, 0, 20, 20), a | b);
	EXPECT_TRUE(a.Intersects(b));
	// Edges touch: inclusive pixels overlap in one column.
	EXPECT_TRUE(a.Intersects(BRect(10, 0, 12, 1)));
	EXPECT_FALSE(a.Intersects(BRect(11, 0, 12, 1)));
	EXPECT_FALSE((a & BRect(11, 0, 12, 1)).IsValid());
	// An empty rectangle does not stretch a union.
	EXPECT_EQ(a, a | BRect());
}


TEST(PointTest, ConstrainTo)
{
	BPoint p(-5, 50);
	// Each coordinate is clamped on its own: -5 rises to 0 and 50 drops to 10.
	p.ConstrainTo(BRect(0, 0, 10, 10));
	EXPECT_EQ(BPoint(0, 10), p);
}
