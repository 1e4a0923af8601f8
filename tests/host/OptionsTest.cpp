/*
 * Checks the command line parser from three sides: the fields that good words set, the exact
 * message each bad word gives, and whether the help text agrees with what is parsed. Every test
 * goes through the Parse helper, which turns a list of words into an argc and argv. Each parse
 * gets a fresh Options, so no value carries over from one case to the next, while the error string
 * may be shared because it is read only after a failure.
 */
#include <commandline/Options.h>

#include <gtest/gtest.h>

#include <map>


static bool
Parse(std::vector<std::string> words, Options* options, std::string* error)
{
	// The program's name takes the first place, as in a real argv. words is a copy, which gives
	// the parser writable characters and leaves the caller's list alone.
	words.insert(words.begin(), "orphix");
	std::vector<char*> argv;
	// The pointers lead into words, so they hold only until this function returns, and words must
	// not grow once they are taken.
	for (std::string& word : words)
		argv.push_back(word.data());
	return options->Parse((int)argv.size(), argv.data(), error);
}


TEST(Options, ValuesAndFiles)
{
	Options options;
	std::string error;
	// One line mixes the forms: values after a space and after =, a repeated option that collects,
	// a value that itself starts with a dash (-5,7), and a file named --b.wav, which counts as a
	// file only because it follows the bare --.
	ASSERT_TRUE(
		Parse({"a.wav", "--add-on", "x", "--add-on=y", "--buffer", "512",
				  "--screen=800x600", "--scale", "3", "--pointer", "-5,7",
				  "--seconds", "2.5", "--headless", "--", "--b.wav"},
			&options, &error))
		<< error;
	EXPECT_EQ(options.files, (std::vector<std::string>{"a.wav", "--b.wav"}));
	EXPECT_EQ(options.addOns, (std::vector<std::string>{"x", "y"}));
	EXPECT_EQ(options.bufferFrames, 512);
	EXPECT_EQ(options.screenWidth, 800);
	EXPECT_EQ(options.screenHeight, 600);
	EXPECT_EQ(options.scale, 3);
	EXPECT_TRUE(options.pointerSet);
	EXPECT_EQ(options.pointerX, -5);
	EXPECT_EQ(options.pointerY, 7);
	EXPECT_DOUBLE_EQ(options.seconds, 2.5);
	EXPECT_TRUE(options.headless);
	// These two were not given, so they show the defaults.
	EXPECT_TRUE(options.adaptiveLevels);
	EXPECT_EQ(options.pointerSource, "");

	Options none;
	ASSERT_TRUE(Parse({"--add-on", "none"}, &none, &error)) << error;
	EXPECT_TRUE(none.noAddOns);
	EXPECT_TRUE(none.addOns.empty());
	// Only the bare word none turns add-ons off; with a path in front it is an add-on like
	// another.
	Options named;
	ASSERT_TRUE(Parse({"--add-on", "./none"}, &named, &error)) << error;
	EXPECT_EQ(named.addOns, (std::vector<std::string>{"./none"}));

	for (const char* name : {"x11", "kwin", "gnome", "hyprland", "none"}) {
		Options source;
		ASSERT_TRUE(
			Parse({"--diagnose", "--pointer-source", name}, &source, &error))
			<< error;
		EXPECT_EQ(source.pointerSource, name);
		EXPECT_TRUE(source.diagnose);
	}

	for (const char* mode : {"fixed", "adaptive"}) {
		Options levels;
		// --levels is given twice and the last must win: with fixed, the earlier adaptive has to
		// be undone.
		ASSERT_TRUE(
			Parse({"--levels", "adaptive", std::string("--levels=") + mode},
				&levels, &error))
			<< error;
		EXPECT_EQ(levels.adaptiveLevels, std::string(mode) == "adaptive");
	}
}


TEST(Options, ANamedSourceIsListenedTo)
{
	Options options;
	std::string error;
	ASSERT_TRUE(Parse({"--source", "mic.monitor"}, &options, &error)) << error;
	// --source alone turns listening on, without --listen.
	EXPECT_TRUE(options.listen);
	EXPECT_EQ(options.source, "mic.monitor");
	EXPECT_TRUE(options.files.empty());
}


TEST(Options, BadValuesAreNamed)
{
	// The whole message is compared, so a change of wording in the parser must be made here too.
	// Numbers are tried just outside their range, such as 63 and 65537 for 64 to 65536, and in
	// forms a lenient number reader would take, such as a leading space, inf or 0x10. Clashing
	// options are tried in both orders, and the message names the value that came second.
	struct Case {
		std::vector<std::string> words;
		const char* error;
	} cases[] = {
		{{"--buffer", "63"},
			"bad value '63' for --buffer: expected frames from 64 to 65536"},
		{{"--buffer", "65537"},
			"bad value '65537' for --buffer: expected frames from 64 to 65536"},
		{{"--buffer", " 12"},
			"bad value ' 12' for --buffer: expected frames from 64 to 65536"},
		{{"--seconds", "x"},
			"bad value 'x' for --seconds: expected a number of seconds >= 0"},
		{{"--seconds", "inf"},
			"bad value 'inf' for --seconds: expected a number of seconds >= 0"},
		{{"--screen", "0x10"},
			"bad value '0x10' for --screen: expected WIDTHxHEIGHT, each 16 to "
			"8192"},
		{{"--screen", "64x"},
			"bad value '64x' for --screen: expected WIDTHxHEIGHT, each 16 to "
			"8192"},
		{{"--scale", "0"},
			"bad value '0' for --scale: expected a whole number from 1 to 4"},
		{{"--scale=5"},
			"bad value '5' for --scale: expected a whole number from 1 to 4"},
		{{"--scale", "1.5"},
			"bad value '1.5' for --scale: expected a whole number from 1 to 4"},
		{{"--pointer", "1,2,3"},
			"bad value '1,2,3' for --pointer: expected X,Y"},
		{{"--settings", ""}, "bad value '' for --settings: empty path"},
		{{"--add-on", "none", "--add-on", "x"},
			"bad value 'x' for --add-on: none cannot be given with add-ons"},
		{{"--add-on", "x", "--add-on=none"},
			"bad value 'none' for --add-on: none cannot be given with add-ons"},
		{{"--levels", "loud"},
			"bad value 'loud' for --levels: expected adaptive or fixed"},
		{{"--record"}, "option --record needs a value"},
		{{"--headless=1"}, "option --headless takes no value"},
		{{"-x"}, "unknown option '-x' (try --help)"},
		{{"--listen", "a.wav"},
			"files cannot be played while listening (--listen, --source)"},
		{{"a.wav", "--source", "mic"},
			"files cannot be played while listening (--listen, --source)"},
		{{"--source="}, "bad value '' for --source: empty source name"},
		{{"--pointer-source", "wayland"},
			"bad value 'wayland' for --pointer-source: expected x11, kwin, "
			"gnome, hyprland or none"},
		{{"--pointer-source", "KWin"},
			"bad value 'KWin' for --pointer-source: expected x11, kwin, gnome, "
			"hyprland or none"},
		{{"--diagnose=yes"}, "option --diagnose takes no value"},
		// Bytes that would break the line or play on the terminal.
		{{"--buffer", "64\n\x1b[2J"},
			"bad value '64\\x0a\\x1b[2J' for --buffer: expected frames from 64 "
			"to 65536"},
		{{"--x\ty"}, "unknown option '--x\\x09y' (try --help)"},
	};
	for (const Case& c : cases) {
		Options options;
		std::string error;
		EXPECT_FALSE(Parse(c.words, &options, &error)) << c.words[0];
		EXPECT_EQ(error, c.error);
	}
}


// Each option --help shows is one the parser takes, and its help starts in
// the one column every other does.
TEST(Options, HelpNamesWhatIsParsed)
{
	std::string usage = Options::Usage();
	int optionLines = 0;
	size_t start = 0;
	// Only text closed by a newline is looked at; anything after the last newline goes unchecked.
	for (size_t end; (end = usage.find('\n', start)) != std::string::npos;
		 start = end + 1) {
		std::string line = usage.substr(start, end - start);
		EXPECT_LE(line.size(), 80u) << line;
		// Other lines, such as headings or continued help, need only keep to the width.
		if (line.compare(0, 4, "  --") != 0)
			continue;
		optionLines++;
		// This must stop the test, because the next lines read characters 20 and 21. Help starts
		// at index 21, with a blank before it.
		ASSERT_GT(line.size(), 21u) << line;
		EXPECT_EQ(line[20], ' ') << line;
		EXPECT_NE(line[21], ' ') << line;
		// Cuts out the option and its placeholder without indent or padding. For "  --scale N"
		// padded to the help column, the last character is at index 10, so 9 characters from index
		// 2 give "--scale N".
		std::string left = line.substr(2, line.find_last_not_of(' ', 20) - 1);
		size_t space = left.find(' ');
		std::vector<std::string> words{left.substr(0, space)};
		// A placeholder after the name means the option takes a value, so one is supplied; without
		// it the name is parsed alone.
		if (space != std::string::npos) {
			// "1" does for the rest.
			static const std::map<std::string, std::string> kValues{{"--buffer",
																		"64"},
				{"--screen", "64x64"}, {"--pointer", "1,2"},
				{"--levels", "fixed"}, {"--pointer-source", "none"}};
			// These options would refuse a plain "1": --buffer, for one, starts at 64. A new
			// option whose value has a form or range of its own needs an entry here.
			auto found = kValues.find(words[0]);
			words.push_back(found != kValues.end() ? found->second : "1");
		}
		Options options;
		std::string error;
		EXPECT_TRUE(Parse(words, &options, &error)) << line << ": " << error;
	}
	// Without this the test would pass if no line matched the option prefix at all.
	EXPECT_GT(optionLines, 0);
}
