// The command line: the input is the arguments, each ended by a NUL.
// They parse, or give one error line with no control byte in it.

#include <commandline/Options.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::vector<std::string> words{"orphix"};
	std::string word;
	for (size_t i = 0; i < size; i++) {
		if (data[i] == '\0') {
			words.push_back(word);
			word.clear();
		} else
			word += (char)data[i];
	}
	if (!word.empty())
		words.push_back(word);
	std::vector<char*> argv;
	for (std::string& each : words)
		argv.push_back(each.data());
	argv.push_back(NULL);

	Options options;
	std::string error;
	if (options.Parse((int)words.size(), argv.data(), &error))
		return 0;
	if (error.empty())
		abort();
	// One line, whatever bytes the arguments held.
	for (unsigned char c : error) {
		if (c < 0x20 || c == 0x7f)
			abort();
	}
	return 0;
}
