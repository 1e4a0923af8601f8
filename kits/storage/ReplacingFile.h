#ifndef _KITS_REPLACING_FILE_H
#define _KITS_REPLACING_FILE_H

#include <SupportDefs.h>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace BPrivate {

// An output file written under a temporary name beside its own and renamed
// over it only when whole, so that a full disk, a failed write or a crash
// never leaves a truncated file under the real name: settings, pictures and
// recordings all go this way. Abandoned unless committed.
// The temporary file stays locked while it is ours: what a run killed
// before its end left beside the file is removed by the next one, and
// what another run is still writing is not.
class ReplacingFile {
public:
							ReplacingFile();
							~ReplacingFile();

	// False with errno set. Created with mode as the umask allows it:
	// by default what any new file gets.
			bool			Open(const char* path, mode_t mode = 0666);
	// Buffered; false once a write has failed, with Error() telling why.
			bool			Write(const void* data, size_t size);
	// Written out, to disk, then into place, the rename made lasting too;
	// B_OK, or an error with Error() set.
			status_t		Commit();
			void			Abandon();

	// The errno of the first failure, 0 while there was none.
			int				Error() const { return fError; }
	// An errno in words, as the rest of a message runs on.
	static	std::string		Reason(int error);

	// Open cleans up after killed writes to the same file; a folder of many
	// files does it once for all with these.
	static	void			RemoveLeftovers(const std::string& folder,
								const std::function<bool(const char* name)>&
									isLeftover);
	// True for the temporary name of a file whose name ends in ending.
	static	bool			IsTemporaryFor(const char* name,
								const char* ending);

	// Where the bytes go; tests put a failing one in its place.
	typedef	ssize_t			(*WriteFunction)(int fd, const void* data,
								size_t size);
	static	WriteFunction	SetWriteFunction(WriteFunction function);

private:
							ReplacingFile(const ReplacingFile&) = delete;
			ReplacingFile&	operator=(const ReplacingFile&) = delete;

			bool			_Flush();
			bool			_Failed(int error);

			int				fFd;
			int				fError;
			std::vector<uint8> fBuffer;
			std::string		fPath;
			std::string		fFolder;
			std::string		fTemporary;
};

}	// namespace BPrivate

#endif
