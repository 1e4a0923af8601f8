#ifndef _DATA_IO_H
#define _DATA_IO_H

#include <SupportDefs.h>

#include <vector>

class BDataIO {
public:
							BDataIO();
	virtual					~BDataIO();
	// Neither is supported unless a subclass says so.
	virtual	ssize_t			Read(void* buffer, size_t size);
	virtual	ssize_t			Write(const void* buffer, size_t size);
};

// A stream with a position: Read and Write go through ReadAt and WriteAt
// and move the position by what they moved.
class BPositionIO : public BDataIO {
public:
							BPositionIO();
	virtual					~BPositionIO();

	virtual	ssize_t			Read(void* buffer, size_t size);
	virtual	ssize_t			Write(const void* buffer, size_t size);

	virtual	ssize_t			ReadAt(off_t position, void* buffer,
								size_t size) = 0;
	virtual	ssize_t			WriteAt(off_t position, const void* buffer,
								size_t size) = 0;

	// seekMode is SEEK_SET, SEEK_CUR or SEEK_END.
	virtual	off_t			Seek(off_t position, uint32 seekMode) = 0;
	virtual	off_t			Position() const = 0;

	virtual	status_t		SetSize(off_t size);
	virtual	status_t		GetSize(off_t* size) const;
};

// A fixed block: never read or written past its end; read-only when made
// from a const block.
class BMemoryIO : public BPositionIO {
public:
							BMemoryIO(void* data, size_t length);
							BMemoryIO(const void* data, size_t length);
	virtual					~BMemoryIO();

	virtual	ssize_t			ReadAt(off_t position, void* buffer, size_t size);
	virtual	ssize_t			WriteAt(off_t position, const void* buffer,
								size_t size);
	virtual	off_t			Seek(off_t position, uint32 seekMode);
	virtual	off_t			Position() const;
	virtual	status_t		SetSize(off_t size);

private:
			char*			fData;
			size_t			fLength;
			size_t			fBufferSize;
			off_t			fPosition;
			bool			fReadOnly;
};

// Grows as it is written.
class BMallocIO : public BPositionIO {
public:
							BMallocIO();
	virtual					~BMallocIO();

	virtual	ssize_t			ReadAt(off_t position, void* buffer, size_t size);
	virtual	ssize_t			WriteAt(off_t position, const void* buffer,
								size_t size);
	virtual	off_t			Seek(off_t position, uint32 seekMode);
	virtual	off_t			Position() const;
	virtual	status_t		SetSize(off_t size);

			void			SetBlockSize(size_t blockSize);
			const void*		Buffer() const { return fData.data(); }
			size_t			BufferLength() const { return fData.size(); }

private:
			std::vector<char> fData;
			off_t			fPosition;
};

#endif
