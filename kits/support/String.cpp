/*
 * Keeps a byte string in one std::string and edits, compares and searches it. C strings come in
 * through SetTo, both replacing calls go through _ReplaceAll, and that shares FindFrom with the
 * two forward searches. A null C string counts as empty when set or compared, and as nothing to
 * add when appended or prepended. Searches give a byte offset, B_BAD_VALUE for a null needle or
 * negative offset, or B_ERROR when nothing matches.
 */
#include <String.h>

#include <string.h>
#include <strings.h>

#include <algorithm>
#include <cctype>

namespace {

// Length of string, reading at most maxLength bytes of it.
size_t
BoundedLength(const char* string, int32 maxLength)
{
	// The sign is tested before the cast, since -1 as a size_t would be a huge bound.
	if (string == NULL || maxLength <= 0)
		return 0;
	return strnlen(string, (size_t)maxLength);
}


size_t
FindFrom(const std::string& haystack, const char* needle, size_t from,
	bool ignoreCase)
{
	size_t needleLength = strlen(needle);
	// An offset equal to the size is still valid, but only an empty needle matches there. A larger
	// one would put the iterator below past the end.
	if (from > haystack.size())
		return std::string::npos;
	if (!ignoreCase)
		return haystack.find(needle, from, needleLength);
	// std::search would return end() for an empty needle at the very end, which reads as no match
	// below; std::string::find reports from there, and both modes must agree.
	if (needleLength == 0)
		return from;
	auto it = std::search(haystack.begin() + from, haystack.end(), needle,
		needle + needleLength, [](char a, char b) {
			// tolower() is undefined for negative values other than EOF, which bytes above 0x7f
			// would be where char is signed.
			return std::tolower((unsigned char)a)
				== std::tolower((unsigned char)b);
		});
	return it == haystack.end() ? std::string::npos
								: (size_t)(it - haystack.begin());
}

}	// namespace


BString::BString()
{
}


BString::BString(const char* string)
{
	SetTo(string);
}


BString::BString(const char* string, int32 maxLength)
{
	SetTo(string, maxLength);
}


BString::BString(const BString& other)
	:
	fString(other.fString)
{
}


BString::~BString()
{
}


BString&
BString::operator=(const BString& other)
{
	fString = other.fString;
	return *this;
}


BString&
BString::operator=(const char* string)
{
	return SetTo(string);
}


BString&
BString::SetTo(const char* string)
{
	if (string == NULL)
		fString.clear();
	else
		fString.assign(string);
	return *this;
}


BString&
BString::SetTo(const char* string, int32 maxLength)
{
	// assign() needs a real pointer even for zero bytes, hence the empty literal for NULL.
	fString.assign(string != NULL ? string : "",
		BoundedLength(string, maxLength));
	return *this;
}


BString&
BString::operator+=(const BString& other)
{
	fString += other.fString;
	return *this;
}


BString&
BString::operator+=(const char* string)
{
	if (string != NULL)
		fString += string;
	return *this;
}


BString&
BString::operator+=(char c)
{
	fString += c;
	return *this;
}


BString&
BString::Append(const BString& other)
{
	return *this += other;
}


BString&
BString::Append(const char* string)
{
	return *this += string;
}


BString&
BString::Append(const char* string, int32 length)
{
	if (string != NULL)
		fString.append(string, BoundedLength(string, length));
	return *this;
}


BString&
BString::Prepend(const char* string)
{
	if (string != NULL)
		fString.insert(0, string);
	return *this;
}


BString&
BString::Truncate(int32 newLength, bool lazy)
{
	if (newLength < 0)
		newLength = 0;
	// Only ever shortens: resize() to a larger size would pad the string with NUL bytes.
	if ((size_t)newLength < fString.size())
		fString.resize((size_t)newLength);
	return *this;
}


BString&
BString::Remove(int32 from, int32 length)
{
	// erase() throws when from is past the end but clips an overlong length, so Remove(3, 100) on
	// "abcdef" leaves "abc".
	if (from < 0 || length <= 0 || (size_t)from >= fString.size())
		return *this;
	fString.erase((size_t)from, (size_t)length);
	return *this;
}


int
BString::Compare(const BString& other) const
{
	return strcmp(String(), other.String());
}


int
BString::Compare(const char* string) const
{
	return strcmp(String(), string != NULL ? string : "");
}


int
BString::ICompare(const BString& other) const
{
	return strcasecmp(String(), other.String());
}


int
BString::ICompare(const char* string) const
{
	return strcasecmp(String(), string != NULL ? string : "");
}


bool
BString::operator==(const BString& other) const
{
	return fString == other.fString;
}


bool
BString::operator==(const char* string) const
{
	return Compare(string) == 0;
}


bool
BString::operator!=(const BString& other) const
{
	return !(*this == other);
}


bool
BString::operator!=(const char* string) const
{
	return !(*this == string);
}


bool
BString::operator<(const BString& other) const
{
	return Compare(other) < 0;
}


int32
BString::FindFirst(const char* string, int32 fromOffset) const
{
	if (string == NULL || fromOffset < 0)
		return B_BAD_VALUE;
	size_t at = FindFrom(fString, string, (size_t)fromOffset, false);
	return at == std::string::npos ? B_ERROR : (int32)at;
}


int32
BString::IFindFirst(const char* string, int32 fromOffset) const
{
	if (string == NULL || fromOffset < 0)
		return B_BAD_VALUE;
	size_t at = FindFrom(fString, string, (size_t)fromOffset, true);
	return at == std::string::npos ? B_ERROR : (int32)at;
}


int32
BString::FindLast(const char* string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	size_t at = fString.rfind(string);
	return at == std::string::npos ? B_ERROR : (int32)at;
}


BString&
BString::ReplaceAll(const char* replaceThis, const char* withThis,
	int32 fromOffset)
{
	return _ReplaceAll(replaceThis, withThis, fromOffset, false);
}


BString&
BString::IReplaceAll(const char* replaceThis, const char* withThis,
	int32 fromOffset)
{
	return _ReplaceAll(replaceThis, withThis, fromOffset, true);
}


BString&
BString::_ReplaceAll(const char* replaceThis, const char* withThis,
	int32 fromOffset, bool ignoreCase)
{
	// An empty needle would match at position without moving it on, and the loop below would never
	// end.
	if (replaceThis == NULL || replaceThis[0] == '\0' || fromOffset < 0)
		return *this;
	if (withThis == NULL)
		withThis = "";

	// One pass over the original: what is put in is never searched again,
	// so "a.txt.txt" loses both suffixes and "old.txtfile" becomes "oldfile".
	size_t needleLength = strlen(replaceThis);
	// The part before fromOffset is kept unsearched. An offset past the end is clamped, so the
	// whole string is copied and nothing is replaced.
	std::string result(fString, 0,
		std::min((size_t)fromOffset, fString.size()));
	size_t position = result.size();
	for (;;) {
		size_t at = FindFrom(fString, replaceThis, position, ignoreCase);
		if (at == std::string::npos)
			break;
		// Copies the gap before the match. Removing ".txt" from "a.txt.txt" matches at 1 and then
		// at 5; the first gap is "a", the second is empty, and position ends at 9, the size.
		result.append(fString, position, at - position);
		result += withThis;
		position = at + needleLength;
	}
	if (position < fString.size())
		result.append(fString, position, std::string::npos);
	// fString stays untouched until here, so replaceThis and withThis may point into this string's
	// own buffer.
	fString.swap(result);
	return *this;
}


bool
operator==(const char* string, const BString& other)
{
	return other == string;
}


bool
operator!=(const char* string, const BString& other)
{
	return other != string;
}
