#include <shared/TimeText.h>

#include <gtest/gtest.h>

#include <cmath>


TEST(TimeText, MinutesThenHours)
{
	struct {
		double seconds;
		const char* text;
	} const cases[] = {{0, "0:00"}, {0.99, "0:00"}, {83.9, "1:23"},
		{599.5, "9:59"}, {3599.99, "59:59"}, {3600, "1:00:00"},
		{62 * 60 + 3, "1:02:03"}, {10 * 3600 + 59, "10:00:59"},
		{125 * 3600, "125:00:00"},
		// A clock that has not started yet, or a length nobody knows.
		{-3, "0:00"}, {NAN, "0:00"}};
	for (const auto& c : cases)
		EXPECT_EQ(TimeText(c.seconds), c.text) << c.seconds;
}
