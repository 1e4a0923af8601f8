#include <DataIO.h>

#include <string.h>

#include <algorithm>


BDataIO::~BDataIO()
{
}


BMemoryIO::BMemoryIO(const void* data, size_t length)
	:
	fData((const char*)data),
	fLength(data != NULL ? length : 0),
	fPosition(0)
{
}


ssize_t
BMemoryIO::Read(void* buffer, size_t size)
{
	if (buffer == NULL && size > 0)
		return B_BAD_VALUE;
	if (fPosition < 0 || (size_t)fPosition >= fLength)
		return 0;
	size_t count = std::min(size, fLength - (size_t)fPosition);
	memcpy(buffer, fData + fPosition, count);
	fPosition += (off_t)count;
	return (ssize_t)count;
}


ssize_t
BMemoryIO::Write(const void* buffer, size_t size)
{
	// The block is read-only.
	return B_NOT_ALLOWED;
}


BMallocIO::BMallocIO()
	:
	fPosition(0)
{
}


ssize_t
BMallocIO::Read(void* buffer, size_t size)
{
	if (buffer == NULL && size > 0)
		return B_BAD_VALUE;
	if (fPosition < 0 || (size_t)fPosition >= fData.size())
		return 0;
	size_t count = std::min(size, fData.size() - (size_t)fPosition);
	memcpy(buffer, fData.data() + fPosition, count);
	fPosition += (off_t)count;
	return (ssize_t)count;
}


ssize_t
BMallocIO::Write(const void* buffer, size_t size)
{
	if (buffer == NULL && size > 0)
		return B_BAD_VALUE;
	if (fPosition < 0)
		return B_BAD_VALUE;
	size_t end = (size_t)fPosition + size;
	if (end > fData.size())
		fData.resize(end);
	if (size > 0)
		memcpy(fData.data() + fPosition, buffer, size);
	fPosition = (off_t)end;
	return (ssize_t)size;
}
