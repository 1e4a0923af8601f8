/*
 * Declares a string class that owns its bytes and takes C strings wherever it takes another
 * string. Calls that change it return the object itself, so they can be chained, while comparisons
 * and searches leave it as it is. Offsets and lengths are int32 counts of bytes, not of
 * characters, so a UTF-8 letter may take several.
 */
#ifndef _B_STRING_H
#define _B_STRING_H

#include <SupportDefs.h>

#include <string>

class BString {
public:
							BString();
							/* Not explicit, so a C string converts by itself where a BString is
							   expected. */
							BString(const char* string);
							BString(const char* string, int32 maxLength);
							BString(const BString& other);
							~BString();

			/* The pointer belongs to this object and may dangle after the next change to it. */
			const char*		String() const { return fString.c_str(); }
			int32			Length() const { return (int32)fString.size(); }
			bool			IsEmpty() const { return fString.empty(); }

			BString&		operator=(const BString& other);
			BString&		operator=(const char* string);
			BString&		SetTo(const char* string);
			BString&		SetTo(const char* string, int32 maxLength);

			BString&		operator+=(const BString& other);
			BString&		operator+=(const char* string);
			BString&		operator+=(char c);
			BString&		Append(const BString& other);
			BString&		Append(const char* string);
			BString&		Append(const char* string, int32 length);
			BString&		Prepend(const char* string);
			BString&		Truncate(int32 newLength, bool lazy = true);
			BString&		Remove(int32 from, int32 length);

			int				Compare(const BString& other) const;
			int				Compare(const char* string) const;
			int				ICompare(const BString& other) const;
			int				ICompare(const char* string) const;

			bool			operator==(const BString& other) const;
			bool			operator==(const char* string) const;
			bool			operator!=(const BString& other) const;
			bool			operator!=(const char* string) const;
			bool			operator<(const BString& other) const;

			/* Check for a negative result before using it as an offset; 0 is a match at the start. */
			int32			FindFirst(const char* string, int32 fromOffset = 0) const;
			int32			IFindFirst(const char* string, int32 fromOffset = 0) const;
			int32			FindLast(const char* string) const;

			BString&		ReplaceAll(const char* replaceThis, const char* withThis,
								int32 fromOffset = 0);
			BString&		IReplaceAll(const char* replaceThis, const char* withThis,
								int32 fromOffset = 0);

			/* Not range-checked: index must lie between 0 and Length(), and Length() itself reads
			   the closing NUL. */
			char			operator[](int32 index) const { return fString[index]; }

private:
			BString&		_ReplaceAll(const char* replaceThis, const char* withThis,
								int32 fromOffset, bool ignoreCase);

			std::string		fString;
};

bool operator==(const char* string, const BString& other);
bool operator!=(const char* string, const BString& other);

#endif
