#include "delivery/PreferenceStore.h"

#include "process/OutOfMemoryExit.h"
#include "shared/InputFile.h"

#include <DataIO.h>
#include <Message.h>
#include <ReplacingFile.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>


// What mkstemp made of "NAME.msg.XXXXXX" in earlier versions.
static const char kTempInfix[] = ".msg.";
static const size_t kTempRandom = 6;


static bool
IsTempName(const char* name)
{
	size_t length = strlen(name);
	size_t infix = sizeof(kTempInfix) - 1;
	return length > infix + kTempRandom
		&& memcmp(name + length - kTempRandom - infix, kTempInfix, infix) == 0;
}


// A file descriptor as the message format's stream.
class DescriptorIO : public BDataIO {
public:
	explicit DescriptorIO(int fd) : fFd(fd) {}

	virtual ssize_t Read(void* buffer, size_t size)
	{
		for (;;) {
			ssize_t got = read(fFd, buffer, size);
			if (got >= 0 || errno != EINTR)
				return got < 0 ? (ssize_t)B_IO_ERROR : got;
		}
	}

	virtual ssize_t Write(const void* buffer, size_t size)
	{
		return B_NOT_ALLOWED;
	}

private:
	int fFd;
};


PreferenceStore::PreferenceStore(const std::string& folder)
	:
	fFolder(folder),
	fStoreFailed(false)
{
	_RemoveLeftovers();
}


void
PreferenceStore::_RemoveLeftovers() const
{
	// A store killed before its rename leaves its temporary file; earlier
	// versions named theirs NAME.msg.XXXXXX.
	BPrivate::ReplacingFile::RemoveLeftovers(fFolder, [](const char* name) {
		return IsTempName(name)
			|| BPrivate::ReplacingFile::IsTemporaryFor(name, ".msg");
	});
}


std::string
PreferenceStore::FileNameFor(const char* name)
{
	static const char kHex[] = "0123456789ABCDEF";
	std::string result;
	for (const unsigned char* p = (const unsigned char*)(name ? name : "");
		 *p != 0; p++) {
		unsigned char c = *p;
		if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
			|| (c >= '0' && c <= '9') || c == '_' || c == '-') {
			result += (char)c;
		} else {
			result += '%';
			result += kHex[c >> 4];
			result += kHex[c & 15];
		}
	}
	return result + ".msg";
}


std::string
PreferenceStore::DefaultFolder()
{
	const char* config = getenv("XDG_CONFIG_HOME");
	if (config != NULL && config[0] == '/')
		return std::string(config) + "/orphix";
	const char* home = getenv("HOME");
	if (home == NULL || home[0] == '\0')
		home = ".";
	return std::string(home) + "/.config/orphix";
}


std::string
PreferenceStore::_PathFor(const char* name) const
{
	return fFolder + "/" + FileNameFor(name);
}


status_t
PreferenceStore::_MakeFolder() const
{
	// Every missing parent too, owner-only for the new ones.
	std::string partial;
	size_t start = 0;
	while (start <= fFolder.size()) {
		size_t slash = fFolder.find('/', start);
		if (slash == std::string::npos)
			slash = fFolder.size();
		partial = fFolder.substr(0, slash);
		if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0
			&& errno != EEXIST) {
			return B_ERROR;
		}
		start = slash + 1;
	}
	struct stat st;
	return stat(fFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? B_OK
																  : B_ERROR;
}


// True when the file at path holds exactly these bytes already.
static bool
HoldsAlready(const std::string& path, const void* bytes, size_t length)
{
	std::string data;
	std::string ignored;
	return ReadInputFile(path.c_str(), "settings", length, &data, &ignored)
		&& data.size() == length && memcmp(data.data(), bytes, length) == 0;
}


status_t
PreferenceStore::Store(const char* name, const BMessage* message)
{
	// Called from the add-ons' destructors, where nothing may be thrown.
	try {
		return _Store(name, message);
	} catch (const std::bad_alloc&) {
		fStoreFailed = true;
		ReportOutOfMemory();
		return B_NO_MEMORY;
	}
}


status_t
PreferenceStore::Retrieve(const char* name, BMessage* message)
{
	try {
		return _Retrieve(name, message);
	} catch (const std::bad_alloc&) {
		if (message != NULL)
			message->MakeEmpty();
		ReportOutOfMemory();
		return B_NO_MEMORY;
	}
}


status_t
PreferenceStore::_Store(const char* name, const BMessage* message)
{
	if (name == NULL || message == NULL)
		return B_BAD_VALUE;

	BMallocIO flat;
	if (message->Flatten(&flat) != B_OK) {
		fStoreFailed = true;
		return B_ERROR;
	}

	std::lock_guard<std::mutex> guard(fLock);
	std::string path = _PathFor(name);
	// Unchanged, it is not written again: nothing would be lost, and no run
	// needs to wait for the disk as it ends.
	if (HoldsAlready(path, flat.Buffer(), flat.BufferLength()))
		return B_OK;
	if (_MakeFolder() != B_OK) {
		fprintf(stderr, "orphix: cannot create settings folder %s: %s\n",
			EscapedBytes(fFolder).c_str(), strerror(errno));
		fStoreFailed = true;
		return B_ERROR;
	}

	// Owner-only, as the folder is.
	BPrivate::ReplacingFile file;
	if (!file.Open(path.c_str(), 0600)) {
		fprintf(stderr, "orphix: cannot write settings in %s: %s\n",
			EscapedBytes(fFolder).c_str(), strerror(errno));
		fStoreFailed = true;
		return B_ERROR;
	}
	file.Write(flat.Buffer(), flat.BufferLength());
	if (file.Commit() != B_OK) {
		fprintf(stderr, "orphix: cannot write %s: %s\n",
			EscapedBytes(path).c_str(), strerror(file.Error()));
		fStoreFailed = true;
		return B_ERROR;
	}
	return B_OK;
}


status_t
PreferenceStore::_Retrieve(const char* name, BMessage* message)
{
	if (message == NULL)
		return B_BAD_VALUE;
	message->MakeEmpty();
	if (name == NULL)
		return B_BAD_VALUE;

	std::lock_guard<std::mutex> guard(fLock);
	std::string path = _PathFor(name);
	std::string error;
	int fd = OpenInputFile(path.c_str(), "settings", &error);
	if (fd < 0) {
		if (errno == ENOENT)
			return B_ENTRY_NOT_FOUND;
		fprintf(stderr, "orphix: %s\n", error.c_str());
		return B_ERROR;
	}
	// The stream form reads no more than the header claims, and the format
	// caps that, so a huge file costs no more than the largest message.
	DescriptorIO stream(fd);
	status_t status = message->Unflatten(&stream);
	close(fd);
	if (status != B_OK) {
		message->MakeEmpty();
		fprintf(stderr, "orphix: warning: damaged settings file %s ignored\n",
			EscapedBytes(path).c_str());
		return B_BAD_DATA;
	}
	return B_OK;
}
