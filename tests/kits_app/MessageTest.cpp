/*
 * Checks that messages store typed fields by name and index, and that they survive flattening to
 * bytes and back. EveryType builds a sample, Flat turns a message into bytes, and ExpectEveryType
 * checks what was read back from a buffer or a stream. The remaining tests feed Unflatten
 * shortened, damaged or too deeply nested bytes. These must give B_BAD_DATA, and the truncation
 * and damage tests also require the message to end up empty.
 */
#include <DataIO.h>
#include <Message.h>
#include <Point.h>
#include <Rect.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Adding twice under one name makes a field with two items, as with "name", "tip" and "i32". The
// empty string and the false flag are there because a reader could mistake them for absent values.
BMessage
EveryType()
{
	BMessage message('sett');
	message.AddString("name", "Fire");
	message.AddString("name", "");
	message.AddBool("tip", true);
	message.AddBool("tip", false);
	message.AddInt8("i8", -8);
	message.AddInt16("i16", -1600);
	message.AddInt32("i32", -320000);
	message.AddInt32("i32", 7);
	message.AddInt64("i64", -6400000000000LL);
	message.AddFloat("f", 1.5f);
	message.AddDouble("d", -2.25);
	message.AddPoint("p", BPoint(3, -4));
	message.AddRect("r", BRect(1, 2, 33, 15));
	// The address belongs to this function's local message and must not be followed after the
	// return. ExpectEveryType checks only that the field can be found.
	message.AddPointer("ptr", &message);
	BMessage inner('innr');
	inner.AddString("deep", "value");
	message.AddMessage("m", &inner);
	// The zero byte at the front shows that raw data is kept by length: treated as a C string it
	// would be empty.
	const char raw[] = {0, 1, 2, (char)0xff};
	message.AddData("raw", B_RAW_TYPE, raw, sizeof(raw));
	return message;
}


std::string
Flat(const BMessage& message)
{
	// The buffer has exactly the announced size, without slack, so FlattenedSize must not be
	// smaller than what Flatten writes.
	std::string flat((size_t)message.FlattenedSize(), '\0');
	// EXPECT and not ASSERT, because an ASSERT returns without a value and can't be used in a
	// function that returns a string.
	EXPECT_EQ(B_OK, message.Flatten(flat.data(), (ssize_t)flat.size()));
	return flat;
}


// A failed ASSERT leaves this helper but not the calling test, which goes on with its next step.
void
ExpectEveryType(const BMessage& message)
{
	EXPECT_EQ((uint32)'sett', message.what);
	const char* string;
	ASSERT_EQ(B_OK, message.FindString("name", &string));
	EXPECT_STREQ("Fire", string);
	ASSERT_EQ(B_OK, message.FindString("name", 1, &string));
	EXPECT_STREQ("", string);
	bool flag;
	ASSERT_EQ(B_OK, message.FindBool("tip", 1, &flag));
	EXPECT_FALSE(flag);
	int8 i8;
	int16 i16;
	int32 i32;
	int64 i64;
	float f;
	double d;
	ASSERT_EQ(B_OK, message.FindInt8("i8", &i8));
	ASSERT_EQ(B_OK, message.FindInt16("i16", &i16));
	// Item 1 is read before item 0, and both go into the same variable, so 7 is checked at once
	// and -320000 further down.
	ASSERT_EQ(B_OK, message.FindInt32("i32", 1, &i32));
	EXPECT_EQ(7, i32);
	ASSERT_EQ(B_OK, message.FindInt32("i32", &i32));
	ASSERT_EQ(B_OK, message.FindInt64("i64", &i64));
	ASSERT_EQ(B_OK, message.FindFloat("f", &f));
	ASSERT_EQ(B_OK, message.FindDouble("d", &d));
	EXPECT_EQ(-8, i8);
	EXPECT_EQ(-1600, i16);
	EXPECT_EQ(-320000, i32);
	EXPECT_EQ(-6400000000000LL, i64);
	EXPECT_EQ(1.5f, f);
	EXPECT_EQ(-2.25, d);
	BPoint point;
	BRect rect;
	ASSERT_EQ(B_OK, message.FindPoint("p", &point));
	ASSERT_EQ(B_OK, message.FindRect("r", &rect));
	EXPECT_EQ(BPoint(3, -4), point);
	EXPECT_TRUE(rect.left == 1 && rect.top == 2 && rect.right == 33
		&& rect.bottom == 15);
	void* pointer;
	ASSERT_EQ(B_OK, message.FindPointer("ptr", &pointer));
	BMessage inner;
	ASSERT_EQ(B_OK, message.FindMessage("m", &inner));
	EXPECT_EQ((uint32)'innr', inner.what);
	ASSERT_EQ(B_OK, inner.FindString("deep", &string));
	EXPECT_STREQ("value", string);
	const void* data;
	ssize_t size;
	ASSERT_EQ(B_OK, message.FindData("raw", B_RAW_TYPE, &data, &size));
	ASSERT_EQ(4, size);
	EXPECT_EQ(0, memcmp(data, "\0\1\2\xff", 4));
}

}	// namespace


TEST(Message, FieldsByNameTypeAndIndex)
{
	BMessage message(1);
	EXPECT_TRUE(message.IsEmpty());
	ASSERT_EQ(B_OK, message.AddInt32("count", 1));
	ASSERT_EQ(B_OK, message.AddInt32("count", 2));
	// The first add fixes the type of a name; a later add of another type is refused and leaves
	// the two integers alone.
	EXPECT_EQ(B_BAD_TYPE, message.AddString("count", "x"));
	ASSERT_EQ(B_OK, message.AddString("label", "a"));

	type_code type;
	int32 count;
	ASSERT_EQ(B_OK, message.GetInfo("count", &type, &count));
	EXPECT_EQ((type_code)B_INT32_TYPE, type);
	EXPECT_EQ(2, count);
	EXPECT_EQ(B_NAME_NOT_FOUND, message.GetInfo("none", &type));
	// Names are counted, not items: "count" holds two values but counts once, which with "label"
	// makes 2.
	EXPECT_EQ(2, message.CountNames(B_ANY_TYPE));
	EXPECT_EQ(1, message.CountNames(B_STRING_TYPE));

	int32 value;
	const char* string;
	// Two items have indexes 0 and 1, so 2 is the first index past the end. A wrong index, a wrong
	// type and an unknown name each have their own error.
	EXPECT_EQ(B_BAD_INDEX, message.FindInt32("count", 2, &value));
	EXPECT_EQ(B_BAD_TYPE, message.FindString("count", &string));
	EXPECT_EQ(B_NAME_NOT_FOUND, message.FindInt32("none", &value));
	EXPECT_TRUE(message.HasInt32("count", 1));
	EXPECT_FALSE(message.HasInt32("count", 2));

	ASSERT_EQ(B_OK, message.ReplaceInt32("count", 9));
	ASSERT_EQ(B_OK, message.FindInt32("count", &value));
	EXPECT_EQ(9, value);
	// The new text is longer than the old "a", so the item has to grow in place of being
	// overwritten.
	ASSERT_EQ(B_OK, message.ReplaceString("label", "longer label"));
	ASSERT_EQ(B_OK, message.FindString("label", &string));
	EXPECT_STREQ("longer label", string);
	EXPECT_EQ(B_NAME_NOT_FOUND, message.ReplaceBool("none", true));

	// Taken before the removals below, to show that the copy keeps its own fields.
	BMessage copy(message);
	ASSERT_EQ(B_OK, message.RemoveName("count"));
	EXPECT_EQ(B_NAME_NOT_FOUND, message.RemoveName("count"));
	EXPECT_FALSE(message.HasInt32("count"));
	EXPECT_TRUE(copy.HasInt32("count", 1));
	message.MakeEmpty();
	EXPECT_TRUE(message.IsEmpty());
}


TEST(Message, FlattenRoundTripsEveryFieldType)
{
	BMessage original = EveryType();
	std::string flat = Flat(original);

	BMessage fromBuffer;
	ASSERT_EQ(B_OK, fromBuffer.Unflatten(flat.data(), (ssize_t)flat.size()));
	ExpectEveryType(fromBuffer);
	// Flattening again gives the very same bytes.
	EXPECT_EQ(flat, Flat(fromBuffer));

	BMallocIO stream;
	ssize_t written = 0;
	ASSERT_EQ(B_OK, original.Flatten(&stream, &written));
	EXPECT_EQ((ssize_t)flat.size(), written);
	// Flatten leaves the stream position behind the written bytes, so reading has to start over
	// from 0.
	stream.Seek(0, SEEK_SET);
	BMessage fromStream;
	ASSERT_EQ(B_OK, fromStream.Unflatten(&stream));
	ExpectEveryType(fromStream);

	// A stream that hands out one byte at a time still reads whole.
	struct Trickle : BMemoryIO {
		using BMemoryIO::BMemoryIO;
		ssize_t Read(void* buffer, size_t size) override
		{
			// Returning fewer bytes than asked is a legal short read. A reader that took one Read
			// call for the whole request would fail here.
			return BMemoryIO::Read(buffer, size > 0 ? 1 : 0);
		}
	} trickle(flat.data(), flat.size());
	BMessage fromTrickle;
	ASSERT_EQ(B_OK, fromTrickle.Unflatten(&trickle));
	ExpectEveryType(fromTrickle);

	BMessage empty;
	// The target starts with a code and a field of its own. Both must be replaced, not merged: the
	// code becomes 0 and "stale" disappears.
	BMessage back('junk');
	back.AddInt32("stale", 1);
	std::string emptyFlat = Flat(empty);
	ASSERT_EQ(B_OK,
		back.Unflatten(emptyFlat.data(), (ssize_t)emptyFlat.size()));
	EXPECT_TRUE(back.IsEmpty());
	EXPECT_EQ(0u, back.what);
}


TEST(Message, UnflattenOfEveryTruncationIsBadDataAndLeavesItEmpty)
{
	std::string flat = Flat(EveryType());
	// Covers each length from 0 up to one byte short of the whole.
	for (size_t length = 0; length < flat.size(); length++) {
		// An exact-size heap copy lets the sanitizer see any read past it.
		std::unique_ptr<char[]> cut(new char[length]);
		memcpy(cut.get(), flat.data(), length);
		BMessage message;
		// Without this field the check for emptiness would pass even if Unflatten left the message
		// untouched.
		message.AddInt32("stale", 1);
		EXPECT_EQ(B_BAD_DATA, message.Unflatten(cut.get(), (ssize_t)length))
			<< "length " << length;
		EXPECT_TRUE(message.IsEmpty());

		BMemoryIO stream(cut.get(), length);
		EXPECT_EQ(B_BAD_DATA, message.Unflatten(&stream))
			<< "length " << length;
		EXPECT_TRUE(message.IsEmpty());
	}
}


TEST(Message, UnflattenRejectsDamagedBytes)
{
	BMessage small('smal');
	small.AddString("s", "abc");
	small.AddInt32("n", 5);
	const std::string good = Flat(small);
	// Layout: 20-byte header; field "s": type@20 namelen@24 name@28 count@29
	// itemlen@33 item@37..40; field "n": type@41 namelen@45 name@49 count@50
	// itemlen@54 item@58.
	auto put = [](std::string bytes, size_t at, uint32 value) {
		memcpy(&bytes[at], &value, 4);
		return bytes;
	};
	struct Case {
		const char*	what;
		std::string	bytes;
	};
	// By the layout above, good is 62 bytes long. Each case breaks one rule and keeps the rest
	// consistent where needed: the int32 cut to 3 bytes also lowers the total to 61, and the four
	// extra bytes raise it to 66, so a check of the total alone would not catch either.
	const Case cases[] = {
		{"bad magic", put(good, 0, 0x12345678)},
		{"unknown version", put(good, 4, 99)},
		{"total larger than buffer", put(good, 8, (uint32)good.size() + 1)},
		{"total below header", put(good, 8, 4)},
		{"huge field count", put(good, 16, 0xffffffff)},
		{"one field too many", put(good, 16, 3)},
		{"huge name length", put(good, 24, 0x7fffffff)},
		{"huge item count", put(good, 29, 0xfffffff0)},
		{"zero item count", put(good, 29, 0)},
		{"huge item length", put(good, 33, 0xffffffff)},
		{"string without its NUL",
			[&] {
				std::string b = good;
				// Offset 40 holds the end of "abc", so the four-byte item now has no terminator.
				b[40] = 'x';
				return b;
			}()},
		{"int32 of the wrong size",
			put(put(good, 54, 3), 8, (uint32)good.size() - 1)},
		{"duplicate field name",
			[&] {
				std::string b = good;
				// Offset 49 is the name of the second field. Changing "n" to "s" makes two fields
				// with the same name.
				b[49] = 's';
				return b;
			}()},
		{"trailing garbage inside total",
			put(good + "xxxx", 8, (uint32)good.size() + 4)},
	};
	for (const Case& c : cases) {
		std::vector<char> bytes(c.bytes.begin(), c.bytes.end());
		BMessage message;
		EXPECT_EQ(B_BAD_DATA,
			message.Unflatten(bytes.data(), (ssize_t)bytes.size()))
			<< c.what;
		EXPECT_TRUE(message.IsEmpty()) << c.what;
		// The same damage is read once more through a stream, where the end of the data shows up
		// as a short read.
		BMemoryIO stream(bytes.data(), bytes.size());
		EXPECT_EQ(B_BAD_DATA, message.Unflatten(&stream)) << c.what;
	}

	// The unchanged bytes do read back, so the cases above fail for their
	// damage alone.
	BMessage message;
	EXPECT_EQ(B_OK, message.Unflatten(good.data(), (ssize_t)good.size()));
}


// A message inside a message is read by going one level deeper, so the depth has to be limited, or
// the input would decide how much stack is used.
TEST(Message, UnflattenRefusesDeepNestingWithoutOverflowingTheStack)
{
	BMessage message('deep');
	for (int i = 0; i < 100; i++) {
		BMessage outer('deep');
		outer.AddMessage("m", &message);
		// Each pass wraps the previous result once more, giving 100 levels around the innermost
		// message. Flattening has to cope with them, while reading back must refuse.
		message = outer;
	}
	std::string flat = Flat(message);
	BMessage back;
	EXPECT_EQ(B_BAD_DATA, back.Unflatten(flat.data(), (ssize_t)flat.size()));
}
