// BMessage's point and rectangle fields, defined beside the types they
// carry so that the application kit needs nothing of this one.

#include <FixedField.h>
#include <Message.h>
#include <Point.h>
#include <Rect.h>

status_t
BMessage::AddPoint(const char* name, BPoint point)
{
	float values[2] = {point.x, point.y};
	return _Add(name, B_POINT_TYPE, values, sizeof(values));
}


status_t
BMessage::AddRect(const char* name, BRect rect)
{
	float values[4] = {rect.left, rect.top, rect.right, rect.bottom};
	return _Add(name, B_RECT_TYPE, values, sizeof(values));
}


status_t
BMessage::FindPoint(const char* name, BPoint* point) const
{
	if (point == NULL)
		return B_BAD_VALUE;
	float values[2];
	status_t status = BPrivate::find_fixed_field(*this, name, B_POINT_TYPE, 0,
		&values);
	if (status == B_OK)
		point->Set(values[0], values[1]);
	return status;
}


status_t
BMessage::FindRect(const char* name, BRect* rect) const
{
	if (rect == NULL)
		return B_BAD_VALUE;
	float values[4];
	status_t status = BPrivate::find_fixed_field(*this, name, B_RECT_TYPE, 0,
		&values);
	if (status == B_OK)
		rect->Set(values[0], values[1], values[2], values[3]);
	return status;
}
