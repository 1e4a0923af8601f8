/*
 * Checks the reader of timed event scripts, where a line holds a time in seconds, a command and
 * its arguments. Parse() takes text and a name to use in errors, and Load() takes a path and must
 * refuse what is not a bounded regular file. Both report failure by returning false with a
 * one-line message, and on success the events are found in Events().
 */
#include "HostRun.h"

#include <script/Script.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::string_literals;


TEST(Script, EventsRunInTimeOrderKeepingTheFileOrderForTies)
{
	Script script;
	std::string error;
	ASSERT_TRUE(script.Parse("# appended blocks may go back in time\n"
							 "2 click 10 20\n"
							 "0.5 pointer 1.5 -2   # a comment\n"
							 "\n"
							 "2 screenshot shot.png\n"
							 "1e0 press 3 4\n"
							 "2 release 5 6\n"
							 "0 quit\n"
							 "3 key CTRL+Right\n"
							 "3 drop some/folder\n",
		"demo", &error))
		<< error;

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
	// The path field carries the key name for a key event.
	EXPECT_EQ(events[6].path, "CTRL+Right");
	EXPECT_EQ(events[7].path, "some/folder");
}


TEST(Script, ErrorsNameTheFileLineAndWord)
{
	struct Case {
		// A std::string and not a char pointer, as some texts hold a zero byte. The s suffix on
		// those literals keeps their full length; without it the text would end at that byte.
		std::string text;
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
		// Bytes that would cut or garble the message are shown escaped.
		{"1 cl\0ick 1 2\n"s, "s:1: bad word 'cl\\x00ick'"},
		{"1 \x1b[2Jx 1 2\n", "s:1: bad word '\\x1b[2Jx'"},
		{"1 a\\b 1 2\n", "s:1: bad word 'a\\\\b'"},
		{"1 screenshot a\0b.png\n"s, "s:1: bad file name 'a\\x00b.png'"},
		{"1 drop a\0b.ogg\n"s, "s:1: bad file name 'a\\x00b.ogg'"},
	};
	for (const Case& c : cases) {
		Script script;
		std::string error;
		EXPECT_FALSE(script.Parse(c.text, "s", &error)) << c.text;
		// The whole message is compared, so only the first fault in a text may be reported, with
		// its line counted from 1.
		EXPECT_EQ(error, c.error);
	}
}


TEST(Script, OnlyARegularFileOfBoundedSizeIsRead)
{
	HostFolder folder;
	std::string fifo = folder.File("fifo");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	std::string zero = folder.File("zero");
	ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
	std::string big = folder.File("big");
	// One byte over the limit and nothing but blank lines, so size is the only reason to refuse
	// it.
	WriteFile(big, std::string(Script::kMaxScriptBytes + 1, '\n'));
	std::string linked = folder.File("linked");
	WriteFile(folder.File("real"), "1 quit\n");
	// A link to a regular file must load, which shows that the link to /dev/zero is refused for
	// its target and not for being a link.
	ASSERT_EQ(symlink(folder.File("real").c_str(), linked.c_str()), 0);

	struct Case {
		std::string path;
		const char* error;
	} cases[] = {
		{"/nonexistent/demo.script", ": cannot open script: No such file"},
		{folder.Path(), ": cannot read script: is a folder"},
		{fifo, ": cannot read script: not a regular file"},
		{zero, ": cannot read script: not a regular file"},
		{big, ": cannot read script: larger than 4 MiB"},
	};
	for (const Case& c : cases) {
		Script script;
		std::string error;
		EXPECT_FALSE(script.Load(c.path.c_str(), &error)) << c.path;
		// rfind() from position 0 tests for a prefix, so the system's error text may go on after
		// "No such file".
		EXPECT_EQ(error.rfind(c.path + c.error, 0), 0u) << error;
	}
	Script script;
	std::string error;
	EXPECT_TRUE(script.Load(linked.c_str(), &error)) << error;
	EXPECT_EQ(script.Events().size(), 1u);
}
