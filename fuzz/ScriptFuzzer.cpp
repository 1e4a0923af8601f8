// Scripts: any text is a script or one error line that names the script
// and a line, with no control byte in it.

#include <script/Script.h>

#include <cstdint>
#include <cstdlib>
#include <string>


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	Script script;
	std::string error;
	std::string text((const char*)data, size);
	if (script.Parse(text, "fuzz.script", &error))
		return 0;
	if (error.rfind("fuzz.script:", 0) != 0)
		abort();
	for (unsigned char c : error) {
		if (c < 0x20 || c == 0x7f)
			abort();
	}
	return 0;
}
