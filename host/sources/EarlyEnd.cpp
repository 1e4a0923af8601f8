#include "sources/EarlyEnd.h"

extern "C" {
#include <libavutil/bswap.h>
#include <libavutil/crc.h>
}


#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>


static int64
FileSize(int fd)
{
	struct stat info;
	return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : -1;
}


static bool
ReadAt(int fd, int64 offset, void* buffer, size_t size)
{
	uint8* to = (uint8*)buffer;
	while (size > 0) {
		ssize_t got = pread(fd, to, size, offset);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			return false;
		to += got;
		offset += got;
		size -= got;
	}
	return true;
}


static uint32
Little32(const uint8* p)
{
	return p[0] | (uint32)p[1] << 8 | (uint32)p[2] << 16 | (uint32)p[3] << 24;
}


static uint32
Big32(const uint8* p)
{
	return (uint32)p[0] << 24 | (uint32)p[1] << 16 | (uint32)p[2] << 8 | p[3];
}


bool
EarlyEnd::WaveData(int fd)
{
	int64 fileSize = FileSize(fd);
	uint8 head[12];
	if (fileSize < 12 || !ReadAt(fd, 0, head, sizeof(head))
		|| memcmp(head + 8, "WAVE", 4) != 0)
		return false;
	const bool big = memcmp(head, "RIFX", 4) == 0;
	const bool wide = memcmp(head, "RF64", 4) == 0
		|| memcmp(head, "BW64", 4) == 0;
	if (!big && !wide && memcmp(head, "RIFF", 4) != 0)
		return false;

	int64 wideData = -1;
	int64 at = 12;
	for (int32 chunks = 0; chunks < 256 && at + 8 <= fileSize; chunks++) {
		uint8 chunk[8];
		if (!ReadAt(fd, at, chunk, sizeof(chunk)))
			return false;
		uint32 size = big ? Big32(chunk + 4) : Little32(chunk + 4);
		if (wide && memcmp(chunk, "ds64", 4) == 0) {
			uint8 sizes[16];
			if (size < 16 || !ReadAt(fd, at + 8, sizes, sizeof(sizes)))
				return false;
			wideData = Little32(sizes + 8) | (int64)Little32(sizes + 12) << 32;
		} else if (memcmp(chunk, "data", 4) == 0) {
			int64 length = size;
			if (wide && size == 0xffffffff)
				length = wideData;
			// What a writer that could not go back leaves in place of the
			// length says nothing of the file's end.
			else if (size == 0 || size >= 0x7ffff000)
				return false;
			return length > 0 && at + 8 + length > fileSize;
		}
		at += 8 + (int64)size + (size & 1);
	}
	return false;
}


bool
EarlyEnd::OggPages(int fd)
{
	// The longest page: a header, 255 segments of 255 bytes each.
	static const int64 kLongestPage = 27 + 255 + 255 * 255;
	int64 fileSize = FileSize(fd);
	if (fileSize < 27)
		return false;
	// Two pages back from the end hold a whole one to start from.
	int64 start = fileSize > 2 * kLongestPage ? fileSize - 2 * kLongestPage : 0;
	std::vector<uint8> tail(fileSize - start);
	if (!ReadAt(fd, start, tail.data(), tail.size()))
		return false;
	const uint8* bytes = tail.data();
	const size_t size = tail.size();
	const AVCRC* table = av_crc_get_table(AV_CRC_32_IEEE);

	// The length of the page at an offset, 0 where none starts; one that
	// runs past the end is known by as much of its header as is there.
	static const size_t kPartial = (size_t)-1;
	auto pageAt = [&](size_t at) -> size_t {
		static const uint8 kCapture[5] = {'O', 'g', 'g', 'S', 0};
		if (memcmp(bytes + at, kCapture, std::min<size_t>(size - at, 5)) != 0)
			return 0;
		if (at + 27 > size)
			return kPartial;
		size_t segments = bytes[at + 26];
		if (at + 27 + segments > size)
			return kPartial;
		size_t length = 27 + segments;
		for (size_t i = 0; i < segments; i++)
			length += bytes[at + 27 + i];
		if (at + length > size)
			return kPartial;
		uint8 page[27];
		memcpy(page, bytes + at, sizeof(page));
		memset(page + 22, 0, 4);
		uint32 crc = av_crc(table, 0, page, sizeof(page));
		crc = av_crc(table, crc, bytes + at + 27, length - 27);
		// libavutil keeps a big-endian check sum byte-swapped.
		return av_bswap32(crc) == Little32(bytes + at + 22) ? length : 0;
	};

	// From the first page whose check sum holds, page after page.
	size_t at = 0;
	for (; at < size; at++) {
		size_t length = pageAt(at);
		if (length != 0 && length != kPartial)
			break;
	}
	if (at >= size)
		return false;
	bool closed = false;
	while (at < size) {
		size_t length = pageAt(at);
		// Something other than a page after the last one is not ours to
		// judge.
		if (length == 0)
			return false;
		if (length == kPartial)
			return true;
		closed = (bytes[at + 5] & 0x04) != 0;
		at += length;
	}
	return !closed;
}


bool
EarlyEnd::MpegFrame(const uint8* data, int32 size)
{
	if (data == NULL || size <= 0)
		return false;
	// A header cut in two: as much of its sync as is there.
	if (size < 4)
		return data[0] == 0xff && (size < 2 || (data[1] & 0xe0) == 0xe0);
	uint32 header = Big32(data);
	if ((header & 0xffe00000) != 0xffe00000)
		return false;
	const int32 version = (header >> 19) & 3;	// 0: 2.5, 2: 2, 3: 1
	const int32 layer = 4 - ((header >> 17) & 3);
	const int32 bitRateIndex = (header >> 12) & 15;
	const int32 rateIndex = (header >> 10) & 3;
	const int32 padding = (header >> 9) & 1;
	if (version == 1 || layer == 4 || bitRateIndex == 0 || bitRateIndex == 15
		|| rateIndex == 3)
		return false;

	static const int16 kBitRates[5][15] = {
		{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
		{0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
		{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
		{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
		{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
	};
	static const int32 kRates[3] = {44100, 48000, 32000};
	const bool first = version == 3;
	const int32 row = first ? layer - 1 : (layer == 1 ? 3 : 4);
	const int64 bitRate = kBitRates[row][bitRateIndex] * 1000;
	const int32 rate = kRates[rateIndex] >> (first ? 0 : version == 2 ? 1 : 2);
	int64 length;
	if (layer == 1)
		length = (12 * bitRate / rate + padding) * 4;
	else if (layer == 3 && !first)
		length = 72 * bitRate / rate + padding;
	else
		length = 144 * bitRate / rate + padding;
	return size < length;
}
