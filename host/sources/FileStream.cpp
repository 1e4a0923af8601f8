/*
 * Opens a regular file by descriptor and presents it to libavformat through an AVIOContext whose
 * callbacks read and seek that descriptor. Open checks the file, then builds the context; the
 * demuxer then calls _Read and _Seek with the object as cookie, so the object must stay put and
 * outlive the demuxer's use of Context().
 */
#include "sources/FileStream.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}


#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


static const int kBufferSize = 64 * 1024;


FileStream::FileStream()
	:
	fFile(-1),
	fSize(0),
	fContext(NULL)
{
}


FileStream::~FileStream()
{
	// The buffer is freed through the context because libavformat may have replaced the one given
	// to it, and avio_context_free leaves it alone.
	if (fContext != NULL) {
		av_freep(&fContext->buffer);
		avio_context_free(&fContext);
	}
	if (fFile >= 0)
		close(fFile);
}


static std::string
ReasonFor(int error)
{
	switch (error) {
		case ENOENT:
		case ENOTDIR:
			return "no such file";
		case EACCES:
		case EPERM:
			return "permission denied";
		default:
		{
			std::string text = strerror(error);
			if (!text.empty())
				text[0] = (char)tolower((unsigned char)text[0]);
			return text;
		}
	}
}


bool
FileStream::Open(const char* path, std::string* reason)
{
	// Checked on the opened file itself: a name that turns into a pipe
	// between a check and the open cannot block us.
	int file = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
	if (file < 0) {
		*reason = ReasonFor(errno);
		return false;
	}
	struct stat info;
	if (fstat(file, &info) != 0) {
		*reason = ReasonFor(errno);
		close(file);
		return false;
	}
	if (!S_ISREG(info.st_mode)) {
		*reason = "not a regular file";
		close(file);
		return false;
	}
	if (info.st_size == 0) {
		*reason = "empty file";
		close(file);
		return false;
	}
	// O_NONBLOCK only served the open; reads go back to blocking mode.
	int flags = fcntl(file, F_GETFL);
	if (flags >= 0)
		fcntl(file, F_SETFL, flags & ~O_NONBLOCK);

	unsigned char* buffer = (unsigned char*)av_malloc(kBufferSize);
	AVIOContext* context = buffer != NULL
		? avio_alloc_context(buffer, kBufferSize, 0, this, &_Read, NULL, &_Seek)
		: NULL;
	if (context == NULL) {
		av_free(buffer);
		close(file);
		*reason = "out of memory";
		return false;
	}
	// Members are set only once nothing can fail, so a failed Open leaves them untouched.
	fFile = file;
	fSize = info.st_size;
	fContext = context;
	return true;
}


int
FileStream::_Read(void* cookie, uint8_t* buffer, int size)
{
	FileStream* stream = (FileStream*)cookie;
	for (;;) {
		ssize_t got = read(stream->fFile, buffer, size);
		if (got > 0)
			return (int)got;
		if (got == 0)
			return AVERROR_EOF;
		if (errno != EINTR)
			return AVERROR(errno);
	}
}


int64_t
FileStream::_Seek(void* cookie, int64_t offset, int whence)
{
	FileStream* stream = (FileStream*)cookie;
	// AVSEEK_SIZE asks for the length and must not move the file position. The answer is the size
	// seen at Open.
	if ((whence & AVSEEK_SIZE) != 0)
		return stream->fSize;
	off_t to = lseek(stream->fFile, offset, whence & ~AVSEEK_FORCE);
	return to < 0 ? AVERROR(errno) : to;
}
