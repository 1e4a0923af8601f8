/*
 * Builds the map of environment changes; the test's own LSAN_OPTIONS follow the fixed ones after a
 * colon, which separates sanitizer options.
 */
#include "PlayerEnvironment.h"

#include <cstdlib>


std::map<std::string, std::string>
player_environment(const char* suppressions)
{
	std::string leaks = std::string("print_suppressions=0:suppressions=")
		+ suppressions;
	if (const char* given = getenv("LSAN_OPTIONS"))
		leaks += std::string(":") + given;
	return {{"WAYLAND_DISPLAY", ""}, {"SDL_AUDIODRIVER", ""}, {"GDK_SCALE", ""},
		{"QT_SCALE_FACTOR", ""}, {"LSAN_OPTIONS", leaks}};
}
