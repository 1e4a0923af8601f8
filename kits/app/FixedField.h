#ifndef _KITS_FIXED_FIELD_H
#define _KITS_FIXED_FIELD_H

#include <Message.h>

#include <string.h>

namespace BPrivate {

// A field's item copied out as a value of its own size. Fixed-size items
// are checked when added and when unflattened, so the size test here only
// guards against a field of an unexpected layout.
template <typename Value>
status_t
find_fixed_field(const BMessage& message, const char* name, type_code type,
	int32 index, Value* value)
{
	if (value == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = message.FindData(name, type, index, &data, &size);
	if (status != B_OK)
		return status;
	if ((size_t)size != sizeof(Value))
		return B_BAD_DATA;
	memcpy(value, data, sizeof(Value));
	return B_OK;
}

}	// namespace BPrivate

#endif
