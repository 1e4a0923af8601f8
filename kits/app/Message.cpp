/*
 * Keeps typed values under names and turns them into a flat block of bytes and back. The Add and
 * Replace calls reduce a value to raw bytes and hand them to _Add or _Replace. Strings,
 * references, nested messages and raw data are looked up through _Find, fixed-size values through
 * find_fixed_field. What Flatten writes is read back by _Unflatten, which repeats the checks
 * AddData makes, so that lookups can rely on them whichever way a field came in. The stream
 * versions move one whole block and leave the format to the buffer versions.
 */
#include <Message.h>

#include "FixedField.h"

#include <DataIO.h>
#include <Entry.h>
#include <Messenger.h>
#include <Path.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>

namespace {

// The flattened layout, all numbers little-endian:
//   magic, version, total size, what, field count          (5 x uint32)
//   per field: type, name length, name bytes, item count
//   per item:  length, bytes
const uint32 kFlatMagic = 0x4d534b31;	// "1KSM" read as bytes
// _Unflatten refuses a block with any other number here, so a change to the layout needs a new
// one.
const uint32 kFlatVersion = 1;
// 20 bytes; the total size is the third number and so starts at byte 8.
const size_t kHeaderSize = 5 * sizeof(uint32);
// Nothing the layer stores comes near this; a header claiming more is damaged.
const size_t kMaxFlatSize = 256 * 1024 * 1024;
// Bounds the recursion in _Unflatten, so that deeply nested input cannot use up the stack.
const int kMaxNesting = 64;

// Lowest byte first, whatever the host's order: 20 becomes the bytes 14 00 00 00 in hex.
void
PutUInt32(std::string& out, uint32 value)
{
	char bytes[4] = {(char)(value & 0xff), (char)((value >> 8) & 0xff),
		(char)((value >> 16) & 0xff), (char)((value >> 24) & 0xff)};
	out.append(bytes, 4);
}


uint32
GetUInt32(const char* in)
{
	// Read as unsigned bytes: where char is signed, a byte of 0x80 or more would otherwise spread
	// its sign over the higher bits. Going byte by byte also lets a number start at any address,
	// as it does after a name of odd length.
	const uint8* bytes = (const uint8*)in;
	return (uint32)bytes[0] | ((uint32)bytes[1] << 8) | ((uint32)bytes[2] << 16)
		| ((uint32)bytes[3] << 24);
}


// Size an item of a type must have, 0 when any size will do.
size_t
FixedSize(type_code type)
{
	switch (type) {
		case B_BOOL_TYPE:
		case B_INT8_TYPE:
			return 1;
		case B_INT16_TYPE:
			return 2;
		case B_INT32_TYPE:
		case B_UINT32_TYPE:
		case B_FLOAT_TYPE:
		case B_RGB_COLOR_TYPE:
			return 4;
		case B_INT64_TYPE:
		case B_DOUBLE_TYPE:
		case B_POINT_TYPE:
			return 8;
		case B_RECT_TYPE:
			return 16;
		// Depends on the host: a pointer field flattened by a 64-bit process has 8 bytes and makes
		// the whole block fail in a 32-bit one.
		case B_POINTER_TYPE:
			return sizeof(void*);
		default:
			return 0;
	}
}


// Reads until size bytes came or the stream ends; streams may hand out
// less than asked for at a time.
ssize_t
ReadFully(BDataIO* stream, char* buffer, size_t size)
{
	size_t done = 0;
	while (done < size) {
		ssize_t got = stream->Read(buffer + done, size - done);
		// An error wins over bytes already read; the caller does not learn how many came before
		// it. A result below size therefore means the stream ended.
		if (got < 0)
			return got;
		if (got == 0)
			break;
		done += (size_t)got;
	}
	return (ssize_t)done;
}


// A bounds-checked reader over one flattened block.
class Reader {
public:
	Reader(const char* data, size_t size) : fData(data), fSize(size), fAt(0) {}

	bool UInt32(uint32* value)
	{
		// fAt never passes fSize, so the difference cannot wrap. Comparing with what is left,
		// rather than adding to fAt, keeps a huge length from overflowing. A failed read leaves
		// the position where it was.
		if (fSize - fAt < 4)
			return false;
		*value = GetUInt32(fData + fAt);
		fAt += 4;
		return true;
	}

	// Hands out a pointer into the block, not a copy; it is good only as long as the block is.
	bool Bytes(size_t length, const char** bytes)
	{
		if (fSize - fAt < length)
			return false;
		*bytes = fData + fAt;
		fAt += length;
		return true;
	}

	size_t Remaining() const { return fSize - fAt; }

private:
	const char*	fData;
	size_t		fSize;
	size_t		fAt;
};

}	// namespace


BMessage::BMessage()
	:
	what(0),
	fTarget(0)
{
}


BMessage::BMessage(uint32 what)
	:
	what(what),
	fTarget(0)
{
}


// The fields are copied in full, so the two messages share no storage; the target handler goes
// along with them.
BMessage::BMessage(const BMessage& other)
	:
	what(other.what),
	fFields(other.fFields),
	fTarget(other.fTarget)
{
}


BMessage::~BMessage()
{
}


BMessage&
BMessage::operator=(const BMessage& other)
{
	if (this != &other) {
		what = other.what;
		fFields = other.fFields;
		fTarget = other.fTarget;
	}
	return *this;
}


// A missing name sets both results to 0 as well as returning an error; a NULL name leaves them
// untouched.
status_t
BMessage::GetInfo(const char* name, type_code* typeFound,
	int32* countFound) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	const Field* field = _FindField(name);
	if (field == NULL) {
		if (typeFound != NULL)
			*typeFound = 0;
		if (countFound != NULL)
			*countFound = 0;
		return B_NAME_NOT_FOUND;
	}
	if (typeFound != NULL)
		*typeFound = field->type;
	if (countFound != NULL)
		*countFound = (int32)field->items.size();
	return B_OK;
}


// Counts fields, not items: three numbers added under one name count once.
int32
BMessage::CountNames(type_code type) const
{
	if (type == B_ANY_TYPE)
		return (int32)fFields.size();
	return (int32)std::count_if(fFields.begin(), fFields.end(),
		[type](const Field& field) { return field.type == type; });
}


bool
BMessage::IsEmpty() const
{
	return fFields.empty();
}


// Drops the fields only; what and the target stay as they were.
status_t
BMessage::MakeEmpty()
{
	fFields.clear();
	return B_OK;
}


status_t
BMessage::RemoveName(const char* name)
{
	if (name == NULL)
		return B_BAD_VALUE;
	auto it = std::find_if(fFields.begin(), fFields.end(),
		[name](const Field& field) { return field.name == name; });
	if (it == fFields.end())
		return B_NAME_NOT_FOUND;
	// Takes the field with all its items; the others keep their order. Pointers got earlier from
	// this message may no longer be valid.
	fFields.erase(it);
	return B_OK;
}


bool
BMessage::HasString(const char* name, int32 index) const
{
	// With no place for a result, _Find only checks that the name, type and index fit.
	return _Find(name, B_STRING_TYPE, index, NULL, NULL) == B_OK;
}


bool
BMessage::HasBool(const char* name, int32 index) const
{
	return _Find(name, B_BOOL_TYPE, index, NULL, NULL) == B_OK;
}


bool
BMessage::HasInt32(const char* name, int32 index) const
{
	return _Find(name, B_INT32_TYPE, index, NULL, NULL) == B_OK;
}


status_t
BMessage::AddString(const char* name, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	// The closing zero is stored too, so \"ab\" takes 3 bytes and FindString can hand out the
	// stored bytes as a C string.
	return _Add(name, B_STRING_TYPE, string, strlen(string) + 1);
}


status_t
BMessage::AddBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return _Add(name, B_BOOL_TYPE, &byte, 1);
}


status_t
BMessage::AddInt8(const char* name, int8 value)
{
	return _Add(name, B_INT8_TYPE, &value, sizeof(value));
}


status_t
BMessage::AddInt16(const char* name, int16 value)
{
	return _Add(name, B_INT16_TYPE, &value, sizeof(value));
}


// The number's bytes are stored in the host's own order, as with the other numeric types; only the
// layout's own numbers are put in little-endian order when flattening.
status_t
BMessage::AddInt32(const char* name, int32 value)
{
	return _Add(name, B_INT32_TYPE, &value, sizeof(value));
}


status_t
BMessage::AddInt64(const char* name, int64 value)
{
	return _Add(name, B_INT64_TYPE, &value, sizeof(value));
}


status_t
BMessage::AddFloat(const char* name, float value)
{
	return _Add(name, B_FLOAT_TYPE, &value, sizeof(value));
}


status_t
BMessage::AddDouble(const char* name, double value)
{
	return _Add(name, B_DOUBLE_TYPE, &value, sizeof(value));
}


// Stores the address itself, not what it points to, so it has a meaning only inside this process
// and while the object lives.
status_t
BMessage::AddPointer(const char* name, const void* pointer)
{
	return _Add(name, B_POINTER_TYPE, &pointer, sizeof(pointer));
}


status_t
BMessage::AddMessenger(const char* name, BMessenger messenger)
{
	// Handler first, then looper: FindMessenger reads the pair back in the same order.
	const int32 tokens[2] = {messenger.fHandlerToken, messenger.fLooperToken};
	return _Add(name, B_MESSENGER_TYPE, tokens, sizeof(tokens));
}


status_t
BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == NULL)
		return B_BAD_VALUE;
	// The nested message is stored flattened, so later changes to it do not show here. As it is
	// flattened before anything is added, a message can even be added to itself and then holds its
	// earlier state.
	ssize_t size = message->FlattenedSize();
	std::string flat((size_t)size, '\0');
	status_t status = message->Flatten(flat.data(), size);
	if (status != B_OK)
		return status;
	return _Add(name, B_MESSAGE_TYPE, flat.data(), flat.size());
}


// A reference travels as its path: that is what the other side resolves.
status_t
BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	BPath path(ref);
	// An entry whose path cannot be made adds nothing.
	if (path.InitCheck() != B_OK)
		return path.InitCheck();
	return _Add(name, B_REF_TYPE, path.Path(), strlen(path.Path()) + 1);
}


status_t
BMessage::AddData(const char* name, type_code type, const void* data,
	ssize_t numBytes, bool isFixedSize, int32 count)
{
	// B_ANY_TYPE is refused because _Find takes it to mean that any type will do; no field may
	// have it as its own type.
	if (numBytes < 0 || (data == NULL && numBytes > 0) || type == B_ANY_TYPE)
		return B_BAD_VALUE;
	size_t fixed = FixedSize(type);
	// Four bytes are right for B_INT32_TYPE, two are not. Types without a fixed size pass here.
	if (fixed != 0 && (size_t)numBytes != fixed)
		return B_BAD_VALUE;
	// Readers of the field treat it as a C string, so the last byte must be the closing zero, and
	// an empty string still has one byte.
	if (type == B_STRING_TYPE
		&& (numBytes == 0 || ((const char*)data)[numBytes - 1] != '\0'))
		return B_BAD_VALUE;
	if (type == B_MESSAGE_TYPE) {
		// Parsed only as a test and then dropped; the bytes are what is stored.
		BMessage check;
		if (check.Unflatten((const char*)data, numBytes) != B_OK)
			return B_BAD_VALUE;
	}
	return _Add(name, type, data, (size_t)numBytes);
}


status_t
BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}


status_t
BMessage::FindString(const char* name, int32 index, const char** string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = _Find(name, B_STRING_TYPE, index, &data, &size);
	// Points into the message's own storage: good until the message is changed or deleted, and not
	// for the caller to free.
	if (status == B_OK)
		*string = (const char*)data;
	return status;
}


status_t
BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}


status_t
BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	if (value == NULL)
		return B_BAD_VALUE;
	// Read as a byte and then compared, because AddData and Unflatten accept any byte value for
	// this type: a 2 comes out as true.
	uint8 byte;
	status_t status = BPrivate::find_fixed_field(*this, name, B_BOOL_TYPE,
		index, &byte);
	if (status == B_OK)
		*value = byte != 0;
	return status;
}


// The forms without an index read item 0, the first one added under the name.
status_t
BMessage::FindInt8(const char* name, int8* value) const
{
	return BPrivate::find_fixed_field(*this, name, B_INT8_TYPE, 0, value);
}


status_t
BMessage::FindInt16(const char* name, int16* value) const
{
	return BPrivate::find_fixed_field(*this, name, B_INT16_TYPE, 0, value);
}


status_t
BMessage::FindInt32(const char* name, int32* value) const
{
	return BPrivate::find_fixed_field(*this, name, B_INT32_TYPE, 0, value);
}


status_t
BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
	return BPrivate::find_fixed_field(*this, name, B_INT32_TYPE, index, value);
}


status_t
BMessage::FindInt64(const char* name, int64* value) const
{
	return BPrivate::find_fixed_field(*this, name, B_INT64_TYPE, 0, value);
}


status_t
BMessage::FindInt64(const char* name, int32 index, int64* value) const
{
	return BPrivate::find_fixed_field(*this, name, B_INT64_TYPE, index, value);
}


status_t
BMessage::FindFloat(const char* name, float* value) const
{
	return BPrivate::find_fixed_field(*this, name, B_FLOAT_TYPE, 0, value);
}


status_t
BMessage::FindDouble(const char* name, double* value) const
{
	return BPrivate::find_fixed_field(*this, name, B_DOUBLE_TYPE, 0, value);
}


status_t
BMessage::FindPointer(const char* name, void** pointer) const
{
	return BPrivate::find_fixed_field(*this, name, B_POINTER_TYPE, 0, pointer);
}


status_t
BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	if (messenger == NULL)
		return B_BAD_VALUE;
	struct Tokens {
		int32 handler;
		int32 looper;
	} tokens;
	status_t status = BPrivate::find_fixed_field(*this, name, B_MESSENGER_TYPE,
		0, &tokens);
	if (status != B_OK)
		return status;
	// Set only once both tokens have been found, so a failed lookup leaves the messenger as it
	// was.
	messenger->fHandlerToken = tokens.handler;
	messenger->fLooperToken = tokens.looper;
	return B_OK;
}


status_t
BMessage::FindMessage(const char* name, BMessage* message) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = _Find(name, B_MESSAGE_TYPE, 0, &data, &size);
	if (status != B_OK)
		return status;
	// Parses the stored bytes afresh at each call and replaces all the fields of the given
	// message. That must not be this message itself, since Unflatten drops its fields, and the
	// bytes with them, before reading.
	return message->Unflatten((const char*)data, size);
}


status_t
BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}


status_t
BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	if (ref == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = _Find(name, B_REF_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	const char* path = (const char*)data;
	// Neither AddData nor Unflatten checks the contents of a reference, so the closing zero is
	// made sure of here before the bytes are used as a C string.
	if (size <= 0 || path[size - 1] != '\0')
		return B_BAD_DATA;
	return get_ref_for_path(path, ref);
}


status_t
BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}


status_t
BMessage::FindData(const char* name, type_code type, int32 index,
	const void** data, ssize_t* numBytes) const
{
	if (data == NULL)
		return B_BAD_VALUE;
	// Type B_ANY_TYPE finds the field whatever it holds; numBytes may be NULL.
	return _Find(name, type, index, data, numBytes);
}


status_t
BMessage::ReplaceString(const char* name, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	return _Replace(name, B_STRING_TYPE, string, strlen(string) + 1);
}


status_t
BMessage::ReplaceBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return _Replace(name, B_BOOL_TYPE, &byte, 1);
}


status_t
BMessage::ReplaceInt32(const char* name, int32 value)
{
	// Changes the first item only, and fails when the name is not there yet instead of adding it.
	return _Replace(name, B_INT32_TYPE, &value, sizeof(value));
}


// Must agree byte for byte with what Flatten writes. A message with one int32 named \"id\" takes
// 20 for the header, 12 + 2 for the field and 4 + 4 for its item: 42 bytes.
ssize_t
BMessage::FlattenedSize() const
{
	size_t size = kHeaderSize;
	for (const Field& field : fFields) {
		size += 3 * sizeof(uint32) + field.name.size();
		for (const std::string& item : field.items)
			size += sizeof(uint32) + item.size();
	}
	return (ssize_t)size;
}


status_t
BMessage::Flatten(char* buffer, ssize_t size) const
{
	if (buffer == NULL)
		return B_BAD_VALUE;
	ssize_t needed = FlattenedSize();
	if (size < needed)
		return B_BAD_VALUE;
	// The same limit as in Unflatten for streams, so that nothing is written which could not be
	// read back; it also keeps the size within the header's 32 bits.
	if ((size_t)needed > kMaxFlatSize)
		return B_NO_MEMORY;

	// Built aside and copied at the end, so the caller's buffer is not touched until the whole
	// block is ready.
	std::string out;
	out.reserve((size_t)needed);
	PutUInt32(out, kFlatMagic);
	PutUInt32(out, kFlatVersion);
	PutUInt32(out, (uint32)needed);
	PutUInt32(out, what);
	PutUInt32(out, (uint32)fFields.size());
	for (const Field& field : fFields) {
		PutUInt32(out, field.type);
		PutUInt32(out, (uint32)field.name.size());
		out += field.name;
		PutUInt32(out, (uint32)field.items.size());
		for (const std::string& item : field.items) {
			PutUInt32(out, (uint32)item.size());
			out += item;
		}
	}
	memcpy(buffer, out.data(), out.size());
	return B_OK;
}


status_t
BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
	if (stream == NULL)
		return B_BAD_VALUE;
	ssize_t needed = FlattenedSize();
	std::string flat((size_t)needed, '\0');
	status_t status = Flatten(flat.data(), needed);
	if (status != B_OK)
		return status;
	size_t done = 0;
	// A stream may take less than it is offered. Writing nothing counts as an error, or the loop
	// would never end. After a failure the part already written stays in the stream.
	while (done < flat.size()) {
		ssize_t written = stream->Write(flat.data() + done, flat.size() - done);
		if (written < 0)
			return (status_t)written;
		if (written == 0)
			return B_IO_ERROR;
		done += (size_t)written;
	}
	if (size != NULL)
		*size = needed;
	return B_OK;
}


status_t
BMessage::Unflatten(BDataIO* stream)
{
	// Emptied first, so that each way out below with an error leaves no old fields behind.
	MakeEmpty();
	if (stream == NULL)
		return B_BAD_VALUE;

	std::string flat(kHeaderSize, '\0');
	ssize_t got = ReadFully(stream, flat.data(), kHeaderSize);
	if (got != (ssize_t)kHeaderSize)
		return got < 0 ? (status_t)got : B_BAD_DATA;
	// Checked before the size is believed; the version is left to _Unflatten.
	if (GetUInt32(flat.data()) != kFlatMagic)
		return B_BAD_DATA;
	size_t total = GetUInt32(flat.data() + 8);
	if (total < kHeaderSize || total > kMaxFlatSize)
		return B_BAD_DATA;

	// Grow as the bytes really arrive, so a lying size costs nothing.
	const size_t kChunk = 64 * 1024;
	// Reads exactly the block and leaves what follows it in the stream. A total of 150000 comes as
	// the 20 header bytes, two chunks of 65536 and a last one of 18908.
	while (flat.size() < total) {
		size_t chunk = std::min(kChunk, total - flat.size());
		size_t at = flat.size();
		flat.resize(at + chunk);
		got = ReadFully(stream, flat.data() + at, chunk);
		if (got != (ssize_t)chunk)
			return got < 0 ? (status_t)got : B_BAD_DATA;
	}
	return Unflatten(flat.data(), (ssize_t)flat.size());
}


status_t
BMessage::Unflatten(const char* flatBuffer, ssize_t size)
{
	// The buffer must not lie in this message's own fields, as they are freed here.
	MakeEmpty();
	if (flatBuffer == NULL || size < 0)
		return B_BAD_VALUE;
	status_t status = _Unflatten(flatBuffer, (size_t)size, 0);
	if (status != B_OK)
		MakeEmpty();
	return status;
}


// Recursive worker for one block; depth is 0 for the outermost message. It changes the message
// only at the very end, when every check has passed.
status_t
BMessage::_Unflatten(const char* flatBuffer, size_t size, int depth)
{
	if (depth > kMaxNesting)
		return B_BAD_DATA;

	Reader reader(flatBuffer, size);
	uint32 magic, version, total, newWhat, fieldCount;
	if (!reader.UInt32(&magic) || !reader.UInt32(&version)
		|| !reader.UInt32(&total) || !reader.UInt32(&newWhat)
		|| !reader.UInt32(&fieldCount))
		return B_BAD_DATA;
	if (magic != kFlatMagic || version != kFlatVersion)
		return B_BAD_DATA;
	// An outermost block may be followed by other bytes, which are ignored. A nested one must fill
	// its item exactly.
	if (total < kHeaderSize || total > size || (depth > 0 && total != size))
		return B_BAD_DATA;
	// Only the block the header claims is ours.
	reader = Reader(flatBuffer, total);
	const char* skip;
	// Cannot fail, as total was just found to be no less than the header.
	reader.Bytes(kHeaderSize, &skip);

	// Every field takes at least 12 bytes, every item 4: counts beyond what
	// remains are damage, refused before anything is allocated for them.
	if (fieldCount > reader.Remaining() / 12)
		return B_BAD_DATA;

	std::vector<Field> fields;
	// Bounded by the check above: a block of 44 bytes leaves 24 after the header, so at most 2
	// fields are reserved.
	fields.reserve(fieldCount);
	for (uint32 i = 0; i < fieldCount; i++) {
		Field field;
		uint32 nameLength, itemCount;
		const char* name;
		if (!reader.UInt32(&field.type) || !reader.UInt32(&nameLength)
			|| !reader.Bytes(nameLength, &name) || !reader.UInt32(&itemCount))
			return B_BAD_DATA;
		field.name.assign(name, nameLength);
		// _Replace writes to the first item without looking, so a field must have one. A zero
		// inside a name would make the field impossible to find by C string.
		if (field.type == B_ANY_TYPE || itemCount == 0
			|| itemCount > reader.Remaining() / 4
			|| field.name.find('\0') != std::string::npos)
			return B_BAD_DATA;
		// Lookups stop at the first field of a name, so a second one could never be reached.
		// Adding a value keeps names unique in the same way.
		for (const Field& other : fields) {
			if (other.name == field.name)
				return B_BAD_DATA;
		}

		size_t fixed = FixedSize(field.type);
		field.items.reserve(itemCount);
		for (uint32 j = 0; j < itemCount; j++) {
			uint32 length;
			const char* bytes;
			if (!reader.UInt32(&length) || !reader.Bytes(length, &bytes))
				return B_BAD_DATA;
			if (fixed != 0 && length != fixed)
				return B_BAD_DATA;
			if (field.type == B_STRING_TYPE
				&& (length == 0 || bytes[length - 1] != '\0'))
				return B_BAD_DATA;
			if (field.type == B_MESSAGE_TYPE) {
				BMessage nested;
				// The nested message is checked all the way down now, then dropped; the item keeps
				// its flat bytes.
				if (nested._Unflatten(bytes, length, depth + 1) != B_OK)
					return B_BAD_DATA;
			}
			// Copies the bytes, so the caller may free its buffer afterwards.
			field.items.emplace_back(bytes, length);
		}
		fields.push_back(std::move(field));
	}
	// Bytes left over mean that the counts and the size in the header disagree.
	if (reader.Remaining() != 0)
		return B_BAD_DATA;

	// The target is not part of the flat form and stays as it was.
	what = newWhat;
	fFields.swap(fields);
	return B_OK;
}


void
BMessage::PrintToStream() const
{
	// Shows the code as four characters, highest byte first: 0x41424344 prints as ABCD. Items are
	// counted, not printed.
	printf("BMessage('%c%c%c%c') {\n", (char)(what >> 24), (char)(what >> 16),
		(char)(what >> 8), (char)what);
	for (const Field& field : fFields) {
		printf("  %s, type '%c%c%c%c', %zu item(s)\n", field.name.c_str(),
			(char)(field.type >> 24), (char)(field.type >> 16),
			(char)(field.type >> 8), (char)field.type, field.items.size());
	}
	printf("}\n");
}


BMessage::Field*
BMessage::_FindField(const char* name)
{
	// Shares the const search; casting const away is allowed because this message itself is not
	// const.
	return const_cast<Field*>(
		static_cast<const BMessage*>(this)->_FindField(name));
}


const BMessage::Field*
BMessage::_FindField(const char* name) const
{
	// A plain search in the order of adding. The pointer returned is good only until fields are
	// added or removed.
	for (const Field& field : fFields) {
		if (field.name == name)
			return &field;
	}
	return NULL;
}


status_t
BMessage::_Add(const char* name, type_code type, const void* data, size_t size)
{
	if (name == NULL)
		return B_BAD_VALUE;
	Field* field = _FindField(name);
	if (field == NULL) {
		// The first value added under a name fixes its type: a string added later to an int32
		// field gives B_BAD_TYPE and changes nothing.
		fFields.push_back(Field{name, type, {}});
		field = &fFields.back();
	} else if (field->type != type)
		return B_BAD_TYPE;
	field->items.emplace_back((const char*)data, size);
	return B_OK;
}


status_t
BMessage::_Find(const char* name, type_code type, int32 index,
	const void** data, ssize_t* size) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	const Field* field = _FindField(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	// The errors tell the cases apart: no such name, a name with another type, or too high or
	// negative an index. The results are set only on success.
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || (size_t)index >= field->items.size())
		return B_BAD_INDEX;
	if (data != NULL)
		*data = field->items[index].data();
	if (size != NULL)
		*size = (ssize_t)field->items[index].size();
	return B_OK;
}


status_t
BMessage::_Replace(const char* name, type_code type, const void* data,
	size_t size)
{
	if (name == NULL)
		return B_BAD_VALUE;
	Field* field = _FindField(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (field->type != type)
		return B_BAD_TYPE;
	// The new bytes may be longer or shorter than the old; items after the first are left alone.
	field->items[0].assign((const char*)data, size);
	return B_OK;
}
