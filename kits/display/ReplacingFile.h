#ifndef _KITS_REPLACING_FILE_H
#define _KITS_REPLACING_FILE_H

#include <SupportDefs.h>

#include <string>

namespace BPrivate {

// An output file written under a temporary name beside its own and renamed
// over it only when whole, so that a full disk or a failed write never
// leaves a truncated file under the real name. Abandoned unless committed.
class ReplacingFile {
public:
							ReplacingFile();
							~ReplacingFile();

	// A descriptor for writing, or -1 with errno set. Created with the
	// mode any new file gets, as the umask allows.
			int				Open(const char* path);
	// Once the descriptor is closed: to disk, then into place.
			status_t		Commit();
			void			Abandon();

private:
							ReplacingFile(const ReplacingFile&) = delete;
			ReplacingFile&	operator=(const ReplacingFile&) = delete;

			std::string		fPath;
			std::string		fTemporary;
};

}	// namespace BPrivate

#endif
