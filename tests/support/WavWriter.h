#ifndef WAV_WRITER_H
#define WAV_WRITER_H

#include <SupportDefs.h>

#include <string>
#include <vector>

// Interleaved 16-bit samples as a WAV file, with title and artist in its
// INFO list when given. False when the file could not be written.
bool WriteWav(const std::string& path, int32 rate, int32 channels,
	const std::vector<int16>& samples, const char* title = NULL,
	const char* artist = NULL);

#endif
