// The message format, as settings files and add-ons hand it over: from a
// buffer and from a stream, which must agree, and whatever either accepts
// must flatten back to bytes that read the same again.

#include <DataIO.h>
#include <Message.h>

#include <cstdint>
#include <cstdlib>
#include <vector>


static std::vector<char>
Flattened(const BMessage& message)
{
	ssize_t size = message.FlattenedSize();
	if (size <= 0)
		abort();
	std::vector<char> bytes((size_t)size);
	if (message.Flatten(bytes.data(), size) != B_OK)
		abort();
	return bytes;
}


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage fromBuffer;
	status_t bufferStatus = fromBuffer.Unflatten((const char*)data,
		(ssize_t)size);

	BMemoryIO stream(data, size);
	BMessage fromStream;
	status_t streamStatus = fromStream.Unflatten(&stream);
	if ((bufferStatus == B_OK) != (streamStatus == B_OK))
		abort();
	if (bufferStatus != B_OK)
		return 0;

	std::vector<char> once = Flattened(fromBuffer);
	if (Flattened(fromStream) != once)
		abort();
	BMessage again;
	if (again.Unflatten(once.data(), (ssize_t)once.size()) != B_OK)
		abort();
	if (Flattened(again) != once)
		abort();
	return 0;
}
