/*
 * Compares two strings side by side, runs of digits by their value and other characters without
 * regard to case.
 */
#include "NaturalOrder.h"

#include <ctype.h>

namespace BPrivate {

bool
natural_less(const std::string& a, const std::string& b)
{
	size_t i = 0;
	size_t j = 0;
	while (i < a.size() && j < b.size()) {
		if (isdigit((unsigned char)a[i]) && isdigit((unsigned char)b[j])) {
			size_t endA = i;
			size_t endB = j;
			while (endA < a.size() && isdigit((unsigned char)a[endA]))
				endA++;
			while (endB < b.size() && isdigit((unsigned char)b[endB]))
				endB++;
			// Leading zeros count for nothing.
			size_t startA = i;
			size_t startB = j;
			// Stops at the last digit, so that "000" still counts as "0".
			while (startA + 1 < endA && a[startA] == '0')
				startA++;
			while (startB + 1 < endB && b[startB] == '0')
				startB++;
			// Without leading zeros the longer run is the larger number, so digits are never
			// converted and cannot overflow.
			if (endA - startA != endB - startB)
				return endA - startA < endB - startB;
			int order = a.compare(startA, endA - startA, b, startB,
				endB - startB);
			if (order != 0)
				return order < 0;
			i = endA;
			j = endB;
			continue;
		}
		int left = tolower((unsigned char)a[i]);
		int right = tolower((unsigned char)b[j]);
		if (left != right)
			return left < right;
		i++;
		j++;
	}
	if (a.size() - i != b.size() - j)
		return a.size() - i < b.size() - j;
	// Decides between "a01" and "A1", equal until here.
	return a < b;
}


}	// namespace BPrivate
