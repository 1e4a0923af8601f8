#ifndef PLAYER_ENVIRONMENT_H
#define PLAYER_ENVIRONMENT_H

#include <map>
#include <string>

// Changes for a player a test starts (as Spawn takes them): nothing of the
// machine's Wayland display, sound driver or desktop scale, and, since a
// sanitized build reports leaks of system libraries, the known ones in
// suppressions, with what LSAN_OPTIONS the test was given. The caller adds
// the display and the bus.
std::map<std::string, std::string> player_environment(const char* suppressions);

#endif
