#ifndef EARLY_END_H
#define EARLY_END_H

#include <SupportDefs.h>

// What a file's own structure says of its end, where the libraries keep it
// to themselves: a file that stops before the length its header gives, or
// in the middle of its last page or frame, was cut short.
class EarlyEnd {
public:
	// A WAV file whose sound chunk runs past the end of the file.
	static	bool			WaveData(int fd);
	// An Ogg file that ends inside a page, or with a page that does not
	// close its stream.
	static	bool			OggPages(int fd);
	// An MPEG audio packet shorter than the frame its header announces, or
	// than a header.
	static	bool			MpegFrame(const uint8* data, int32 size);
};

#endif
