#ifndef _DATA_IO_H
#define _DATA_IO_H

#include <SupportDefs.h>

#include <vector>

class BDataIO {
public:
	virtual					~BDataIO();
	virtual	ssize_t			Read(void* buffer, size_t size) = 0;
	virtual	ssize_t			Write(const void* buffer, size_t size) = 0;
};

// Reads from a fixed block and never past its end.
class BMemoryIO : public BDataIO {
public:
							BMemoryIO(const void* data, size_t length);
	virtual	ssize_t			Read(void* buffer, size_t size);
	virtual	ssize_t			Write(const void* buffer, size_t size);
			off_t			Position() const { return fPosition; }

private:
			const char*		fData;
			size_t			fLength;
			off_t			fPosition;
};

// Grows as it is written.
class BMallocIO : public BDataIO {
public:
							BMallocIO();
	virtual	ssize_t			Read(void* buffer, size_t size);
	virtual	ssize_t			Write(const void* buffer, size_t size);
			const void*		Buffer() const { return fData.data(); }
			size_t			BufferLength() const { return fData.size(); }
			void			Seek(off_t position) { fPosition = position; }

private:
			std::vector<char> fData;
			off_t			fPosition;
};

#endif
