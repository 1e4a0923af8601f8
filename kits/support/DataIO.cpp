/*
 * Streams with a position, kept in memory. BPositionIO builds Read and Write on the ReadAt and
 * WriteAt of its subclasses and then seeks past what was moved; BMemoryIO works within a block the
 * caller owns, BMallocIO in a vector of its own that it enlarges. Position and data have no lock,
 * so threads sharing a stream must take turns by their own means.
 */
#include <DataIO.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>


BDataIO::BDataIO()
{
}


BDataIO::~BDataIO()
{
}


ssize_t
BDataIO::Read(void* buffer, size_t size)
{
	return B_ERROR;
}


ssize_t
BDataIO::Write(const void* buffer, size_t size)
{
	return B_ERROR;
}


BPositionIO::BPositionIO()
{
}


BPositionIO::~BPositionIO()
{
}


// Moves the position on by what transfer, given the position, moved.
template <typename Transfer>
static ssize_t
transfer_at_position(BPositionIO* stream, Transfer transfer)
{
	off_t position = stream->Position();
	ssize_t result = transfer(position);
	// An error or an empty transfer leaves the position where it was.
	if (result > 0)
		stream->Seek(position + result, SEEK_SET);
	return result;
}


ssize_t
BPositionIO::Read(void* buffer, size_t size)
{
	return transfer_at_position(this,
		[&](off_t position) { return ReadAt(position, buffer, size); });
}


ssize_t
BPositionIO::Write(const void* buffer, size_t size)
{
	return transfer_at_position(this,
		[&](off_t position) { return WriteAt(position, buffer, size); });
}


status_t
BPositionIO::SetSize(off_t size)
{
	return B_ERROR;
}


// Measures by seeking to the end and back, so the position is moved for a moment even though the
// method is const.
status_t
BPositionIO::GetSize(off_t* size) const
{
	if (size == NULL)
		return B_BAD_VALUE;
	// Seeking is not const, but it ends where it started.
	BPositionIO* self = const_cast<BPositionIO*>(this);
	off_t position = self->Position();
	off_t end = self->Seek(0, SEEK_END);
	// Put back before the result is checked, so a failed seek does not lose the position either.
	self->Seek(position, SEEK_SET);
	if (end < 0)
		return (status_t)end;
	*size = end;
	return B_OK;
}


// Where a seek lands, or -1 for a bad mode; the caller refuses a
// negative result.
static off_t
seek_target(off_t position, uint32 seekMode, off_t current, off_t end)
{
	switch (seekMode) {
		case SEEK_SET:
			return position;
		case SEEK_CUR:
			return current + position;
		case SEEK_END:
			return end + position;
		default:
			return -1;
	}
}


// Copies what the block holds from position on, never past its end.
static ssize_t
read_block(const char* data, size_t length, off_t position, void* buffer,
	size_t size)
{
	if ((buffer == NULL && size > 0) || position < 0)
		return B_BAD_VALUE;
	// A position at or past the end is the end of the data, not an error; it also keeps the
	// subtraction below from wrapping around.
	if ((size_t)position >= length)
		return 0;
	size_t count = std::min(size, length - (size_t)position);
	memcpy(buffer, data + position, count);
	return (ssize_t)count;
}


// The block is neither copied nor freed here, so it must outlive the stream. fLength is how much
// of it counts as data, fBufferSize how much may be written; a null block has none of either.
BMemoryIO::BMemoryIO(void* data, size_t length)
	:
	fData((char*)data),
	fLength(data != NULL ? length : 0),
	fBufferSize(data != NULL ? length : 0),
	fPosition(0),
	fReadOnly(false)
{
}


// The cast drops const only to share one field; fReadOnly makes WriteAt and SetSize refuse before
// they change anything.
BMemoryIO::BMemoryIO(const void* data, size_t length)
	:
	fData((char*)data),
	fLength(data != NULL ? length : 0),
	fBufferSize(data != NULL ? length : 0),
	fPosition(0),
	fReadOnly(true)
{
}


BMemoryIO::~BMemoryIO()
{
}


ssize_t
BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
	return read_block(fData, fLength, position, buffer, size);
}


ssize_t
BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if ((buffer == NULL && size > 0) || position < 0)
		return B_BAD_VALUE;
	if ((size_t)position >= fBufferSize)
		return 0;
	// Writes what fits: 5 bytes at position 8 of a 10 byte block move 2 and return 2.
	size_t count = std::min(size, fBufferSize - (size_t)position);
	memcpy(fData + position, buffer, count);
	// Only a write beyond the old length extends it; one inside leaves it alone.
	fLength = std::max(fLength, (size_t)position + count);
	return (ssize_t)count;
}


// SEEK_END counts from fLength, not from the end of the block. A target past the end is accepted;
// reads there return 0.
off_t
BMemoryIO::Seek(off_t position, uint32 seekMode)
{
	off_t target = seek_target(position, seekMode, fPosition, (off_t)fLength);
	if (target < 0)
		return B_BAD_VALUE;
	fPosition = target;
	return fPosition;
}


off_t
BMemoryIO::Position() const
{
	return fPosition;
}


// Moves only the end of the data, within the block: bytes taken in by growing are whatever the
// block held, and the position stays.
status_t
BMemoryIO::SetSize(off_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (size < 0 || (size_t)size > fBufferSize)
		return B_BAD_VALUE;
	fLength = (size_t)size;
	return B_OK;
}


BMallocIO::BMallocIO()
	:
	fPosition(0)
{
}


BMallocIO::~BMallocIO()
{
}


ssize_t
BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
	return read_block(fData.data(), fData.size(), position, buffer, size);
}


// Writing past the end fills the gap with zeros: 2 bytes at position 5 of an empty stream make 7,
// the first five zero. Growing may move the data, so a pointer from Buffer() does not outlast it.
ssize_t
BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if ((buffer == NULL && size > 0) || position < 0)
		return B_BAD_VALUE;
	size_t end = (size_t)position + size;
	if (end > fData.size())
		fData.resize(end);
	if (size > 0)
		memcpy(fData.data() + position, buffer, size);
	return (ssize_t)size;
}


off_t
BMallocIO::Seek(off_t position, uint32 seekMode)
{
	off_t target = seek_target(position, seekMode, fPosition,
		(off_t)fData.size());
	if (target < 0)
		return B_BAD_VALUE;
	fPosition = target;
	return fPosition;
}


off_t
BMallocIO::Position() const
{
	return fPosition;
}


// Growth is filled with zeros. The position is not pulled back when the data shrinks below it.
status_t
BMallocIO::SetSize(off_t size)
{
	if (size < 0)
		return B_BAD_VALUE;
	fData.resize((size_t)size);
	return B_OK;
}


void
BMallocIO::SetBlockSize(size_t blockSize)
{
	// The vector grows by its own rule; the block size is only a hint.
}
