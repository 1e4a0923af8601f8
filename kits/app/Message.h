/*
 * Declares a container of named, typed values that can be copied, searched and flattened to bytes.
 * Each name stands for one field with one type and a list of items, and every item is held as raw
 * bytes. Callers add values through typed calls and get them back by name, type and index, with a
 * status to tell why a lookup failed. Flattening gives a form that can be stored or nested in
 * another message.
 */
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <SupportDefs.h>
#include <TypeConstants.h>

#include <memory>
#include <string>
#include <vector>

// Declared only, though AddPoint, AddRect and AddMessenger take their arguments by value: code
// that calls them must include the full headers.
class BDataIO;
class BMessenger;
class BPoint;
class BRect;
struct entry_ref;

// It has no lock of its own, so threads sharing a message must see to that themselves.
class BMessage {
public:
			// Tells the receiver which kind of message it is; flattened with the fields, but not
			// cleared by MakeEmpty.
			uint32			what;

							BMessage();
							BMessage(uint32 what);
							BMessage(const BMessage& other);
	virtual					~BMessage();

			BMessage&		operator=(const BMessage& other);

			status_t		GetInfo(const char* name, type_code* typeFound,
								int32* countFound = NULL) const;
			int32			CountNames(type_code type) const;
			bool			IsEmpty() const;
			status_t		MakeEmpty();
			status_t		RemoveName(const char* name);
			bool			HasString(const char* name, int32 index = 0) const;
			bool			HasBool(const char* name, int32 index = 0) const;
			bool			HasInt32(const char* name, int32 index = 0) const;

			// Adding under an existing name appends an item, provided the type is the same.
			status_t		AddString(const char* name, const char* string);
			status_t		AddBool(const char* name, bool value);
			status_t		AddInt8(const char* name, int8 value);
			status_t		AddInt16(const char* name, int16 value);
			status_t		AddInt32(const char* name, int32 value);
			status_t		AddInt64(const char* name, int64 value);
			status_t		AddFloat(const char* name, float value);
			status_t		AddDouble(const char* name, double value);
	// Points and rectangles are kept with their types, in the interface
	// kit (MessageGeometry.cpp).
			status_t		AddPoint(const char* name, BPoint point);
			status_t		AddRect(const char* name, BRect rect);
			// The message neither copies nor frees what the pointer leads to.
			status_t		AddPointer(const char* name, const void* pointer);
			status_t		AddMessage(const char* name, const BMessage* message);
			status_t		AddMessenger(const char* name, BMessenger messenger);
			status_t		AddRef(const char* name, const entry_ref* ref);
			status_t		AddData(const char* name, type_code type,
								const void* data, ssize_t numBytes,
								bool isFixedSize = true, int32 count = 1);

			// The string belongs to the message and may move or vanish as soon as that is changed.
			status_t		FindString(const char* name, const char** string) const;
			status_t		FindString(const char* name, int32 index,
								const char** string) const;
			status_t		FindBool(const char* name, bool* value) const;
			status_t		FindBool(const char* name, int32 index, bool* value) const;
			status_t		FindInt8(const char* name, int8* value) const;
			status_t		FindInt16(const char* name, int16* value) const;
			status_t		FindInt32(const char* name, int32* value) const;
			status_t		FindInt32(const char* name, int32 index, int32* value) const;
			status_t		FindInt64(const char* name, int64* value) const;
			status_t		FindInt64(const char* name, int32 index, int64* value) const;
			status_t		FindFloat(const char* name, float* value) const;
			status_t		FindDouble(const char* name, double* value) const;
			status_t		FindPoint(const char* name, BPoint* point) const;
			status_t		FindRect(const char* name, BRect* rect) const;
			status_t		FindPointer(const char* name, void** pointer) const;
			status_t		FindMessage(const char* name, BMessage* message) const;
			status_t		FindMessenger(const char* name,
								BMessenger* messenger) const;
			status_t		FindRef(const char* name, entry_ref* ref) const;
			status_t		FindRef(const char* name, int32 index,
								entry_ref* ref) const;
			status_t		FindData(const char* name, type_code type,
								const void** data, ssize_t* numBytes) const;
			status_t		FindData(const char* name, type_code type, int32 index,
								const void** data, ssize_t* numBytes) const;

			// Replacing needs a field of the same name and type, and changes its first item.
			status_t		ReplaceString(const char* name, const char* string);
			status_t		ReplaceBool(const char* name, bool value);
			status_t		ReplaceInt32(const char* name, int32 value);

			// The flattened form: a header with the size, then each field.
			ssize_t			FlattenedSize() const;
			// The buffer must hold at least FlattenedSize() bytes, or nothing is written.
			status_t		Flatten(char* buffer, ssize_t size) const;
			status_t		Flatten(BDataIO* stream, ssize_t* size = NULL) const;
			// Never reads past the stream; damaged input gives B_BAD_DATA
			// and leaves the message empty.
			status_t		Unflatten(BDataIO* stream);
			// The buffer may be longer than the block in it; the size in the header decides.
			status_t		Unflatten(const char* flatBuffer, ssize_t size);

			void			PrintToStream() const;

	// Layer's own: the handler a posted message is meant for (0: the
	// looper's preferred handler).
			int32			_Target() const { return fTarget; }
			// Copies of the message carry the target along, the flattened form does not.
			void			_SetTarget(int32 token) { fTarget = token; }

private:
	struct Field {
		std::string			name;
		type_code			type;
		// One string of bytes per value, which may hold zeros; never empty in a field taken from a
		// flat block.
		std::vector<std::string> items;
	};
	// By name only: a name stands for one field, whatever its type.
			Field*			_FindField(const char* name);
			const Field*	_FindField(const char* name) const;
			status_t		_Add(const char* name, type_code type,
								const void* data, size_t size);
			// Either result may be NULL when only the check matters.
			status_t		_Find(const char* name, type_code type, int32 index,
								const void** data, ssize_t* size) const;
			status_t		_Replace(const char* name, type_code type,
								const void* data, size_t size);
			// Calls itself for nested messages, with depth one higher each time.
			status_t		_Unflatten(const char* flatBuffer, size_t size,
								int depth);

			// In the order the names were first added, which is also the order of flattening.
			std::vector<Field> fFields;
			int32			fTarget;
};

#endif
