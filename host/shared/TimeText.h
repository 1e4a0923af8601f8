#ifndef TIME_TEXT_H
#define TIME_TEXT_H

#include <string>

// A place in a song as the player shows and reports it: "1:23", or
// "1:02:03" from an hour on. Fractions of a second are dropped; anything
// below zero is "0:00".
std::string TimeText(double seconds);

#endif
