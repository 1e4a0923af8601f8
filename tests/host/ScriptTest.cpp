#include <Script.h>

#include <gtest/gtest.h>


TEST(Script, EventsRunInTimeOrderKeepingTheFileOrderForTies)
{
	Script script;
	std::string error;
	ASSERT_TRUE(script.Parse(
		"# appended blocks may go back in time\n"
		"2 click 10 20\n"
		"0.5 pointer 1.5 -2   # a comment\n"
		"\n"
		"2 screenshot shot.png\n"
		"1e0 press 3 4\n"
		"2 release 5 6\n"
		"0 quit\n"
		"3 key CTRL+Right\n"
		"3 drop some/folder\n", "demo", &error)) << error;

	const std::vector<ScriptEvent>& events = script.Events();
	ASSERT_EQ(events.size(), 8u);
	struct Expect {
		bigtime_t time;
		ScriptEvent::Kind kind;
		int32 line;
	} expected[] = {
		{0, ScriptEvent::kQuit, 8},
		{500000, ScriptEvent::kPointer, 3},
		{1000000, ScriptEvent::kPress, 6},
		{2000000, ScriptEvent::kClick, 2},
		{2000000, ScriptEvent::kScreenshot, 5},
		{2000000, ScriptEvent::kRelease, 7},
		{3000000, ScriptEvent::kKey, 9},
		{3000000, ScriptEvent::kDrop, 10},
	};
	for (size_t i = 0; i < events.size(); i++) {
		EXPECT_EQ(events[i].time, expected[i].time) << i;
		EXPECT_EQ(events[i].kind, expected[i].kind) << i;
		EXPECT_EQ(events[i].line, expected[i].line) << i;
	}
	EXPECT_FLOAT_EQ(events[1].x, 1.5f);
	EXPECT_FLOAT_EQ(events[1].y, -2.0f);
	EXPECT_EQ(events[4].path, "shot.png");
	EXPECT_EQ(events[6].path, "CTRL+Right");
	EXPECT_EQ(events[7].path, "some/folder");
}


TEST(Script, ErrorsNameTheFileLineAndWord)
{
	struct Case {
		const char* text;
		const char* error;
	} cases[] = {
		{"1 pointer 1 2\nx click 1 2\n", "s:2: bad time 'x'"},
		{"-1 click 1 2\n", "s:1: bad time '-1'"},
		{"nan click 1 2\n", "s:1: bad time 'nan'"},
		{"1\n", "s:1: missing command after the time"},
		{"1 wiggle 1 2\n", "s:1: bad word 'wiggle'"},
		{"1 Click 1 2\n", "s:1: bad word 'Click'"},
		{"1 click 1\n", "s:1: 'click' needs X and Y"},
		{"1 click 1 2 3\n", "s:1: bad word '3'"},
		{"1 click 1px 2\n", "s:1: bad word '1px'"},
		{"1 pointer 1 inf\n", "s:1: bad word 'inf'"},
		{"1 screenshot a.png b.png\n", "s:1: bad word 'b.png'"},
		{"1 quit 0\n", "s:1: bad word '0'"},
		{"1 key\n", "s:1: 'key' needs a key name"},
		{"1 key HYPER+X\n", "s:1: unknown key 'HYPER+X'"},
		{"1 key SPACE SPACE\n", "s:1: bad word 'SPACE'"},
		{"1 drop\n", "s:1: 'drop' needs a path"},
	};
	for (const Case& c : cases) {
		Script script;
		std::string error;
		EXPECT_FALSE(script.Parse(c.text, "s", &error)) << c.text;
		EXPECT_EQ(error, c.error);
	}
}


TEST(Script, MissingFileIsNamed)
{
	Script script;
	std::string error;
	EXPECT_FALSE(script.Load("/nonexistent/demo.script", &error));
	EXPECT_EQ(error.rfind("/nonexistent/demo.script: cannot open script", 0),
		0u) << error;
}
