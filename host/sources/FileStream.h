#ifndef FILE_STREAM_H
#define FILE_STREAM_H

#include <SupportDefs.h>

#include <string>

struct AVIOContext;

// A regular file opened for the demuxer by us, so that a name is never read
// as a protocol or a pattern, and a pipe or device never blocks the player.
class FileStream {
public:
							FileStream();
							~FileStream();

	// False with the reason in plain words ("no such file", ...).
			bool			Open(const char* path, std::string* reason);
			AVIOContext*	Context() const { return fContext; }
			int64			Size() const { return fSize; }
			int				Descriptor() const { return fFile; }

private:
							FileStream(const FileStream&) = delete;
			FileStream&		operator=(const FileStream&) = delete;

	static	int				_Read(void* cookie, uint8_t* buffer, int size);
	static	int64_t			_Seek(void* cookie, int64_t offset, int whence);

			int				fFile;
			int64			fSize;
			AVIOContext*	fContext;
};

#endif
