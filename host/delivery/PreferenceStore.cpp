#include "PreferenceStore.h"

#include <DataIO.h>
#include <Message.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>


PreferenceStore::PreferenceStore(const std::string& folder)
	:
	fFolder(folder)
{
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
	return stat(fFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
		? B_OK : B_ERROR;
}


static bool
WriteAll(int fd, const char* data, size_t size)
{
	while (size > 0) {
		ssize_t written = write(fd, data, size);
		if (written < 0) {
			if (errno == EINTR)
				continue;
			return false;
		}
		data += written;
		size -= written;
	}
	return true;
}


status_t
PreferenceStore::Store(const char* name, const BMessage* message)
{
	if (name == NULL || message == NULL)
		return B_BAD_VALUE;

	BMallocIO flat;
	if (message->Flatten(&flat) != B_OK)
		return B_ERROR;

	std::lock_guard<std::mutex> guard(fLock);
	if (_MakeFolder() != B_OK) {
		fprintf(stderr, "orphix: cannot create settings folder %s: %s\n",
			fFolder.c_str(), strerror(errno));
		return B_ERROR;
	}

	std::string path = _PathFor(name);
	std::vector<char> temp(path.begin(), path.end());
	const char kSuffix[] = ".XXXXXX";
	temp.insert(temp.end(), kSuffix, kSuffix + sizeof(kSuffix));
	int fd = mkstemp(temp.data());
	if (fd < 0) {
		fprintf(stderr, "orphix: cannot write settings in %s: %s\n",
			fFolder.c_str(), strerror(errno));
		return B_ERROR;
	}
	bool ok = WriteAll(fd, (const char*)flat.Buffer(), flat.BufferLength())
		&& fsync(fd) == 0;
	ok = close(fd) == 0 && ok;
	if (ok)
		ok = rename(temp.data(), path.c_str()) == 0;
	if (!ok) {
		fprintf(stderr, "orphix: cannot write %s: %s\n", path.c_str(),
			strerror(errno));
		unlink(temp.data());
		return B_ERROR;
	}

	// The rename itself must reach the disk.
	int dir = open(fFolder.c_str(), O_RDONLY | O_DIRECTORY);
	if (dir >= 0) {
		fsync(dir);
		close(dir);
	}
	return B_OK;
}


status_t
PreferenceStore::Retrieve(const char* name, BMessage* message)
{
	if (message == NULL)
		return B_BAD_VALUE;
	message->MakeEmpty();
	if (name == NULL)
		return B_BAD_VALUE;

	std::lock_guard<std::mutex> guard(fLock);
	std::string path = _PathFor(name);
	FILE* file = fopen(path.c_str(), "rb");
	if (file == NULL) {
		if (errno == ENOENT)
			return B_ENTRY_NOT_FOUND;
		fprintf(stderr, "orphix: cannot read settings %s: %s\n",
			path.c_str(), strerror(errno));
		return B_ERROR;
	}
	std::vector<char> data;
	char chunk[4096];
	size_t got;
	while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0)
		data.insert(data.end(), chunk, chunk + got);
	bool readError = ferror(file) != 0;
	fclose(file);

	status_t status = readError ? B_IO_ERROR
		: message->Unflatten(data.data(), (ssize_t)data.size());
	if (status != B_OK) {
		message->MakeEmpty();
		fprintf(stderr, "orphix: warning: damaged settings file %s ignored\n",
			path.c_str());
		return B_BAD_DATA;
	}
	return B_OK;
}
