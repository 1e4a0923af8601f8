// The ends of song files as the player checks them for a cut: any bytes,
// read as a WAV file, an Ogg file or an MPEG audio packet, give an answer
// without reading past what is there.

#include <sources/EarlyEnd.h>

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static int file = memfd_create("song", MFD_CLOEXEC);
	if (file < 0)
		abort();
	if (ftruncate(file, 0) != 0
		|| (size > 0 && pwrite(file, data, size, 0) != (ssize_t)size))
		abort();
	EarlyEnd::WaveData(file);
	EarlyEnd::OggPages(file);
	EarlyEnd::MpegFrame(data, (int32)size);
	return 0;
}
