#ifndef READ_FILE_H
#define READ_FILE_H

#include <string>

// The whole file as it is on disk; empty when it cannot be read, as a log
// that a program never got to write.
std::string ReadFile(const std::string& path);

#endif
