/*
 * Finds a picture for a song and names it by a file URI. UriFor prefers the cover in the song's
 * tags, which _Cached stores as a file unless it is already there; without one, or when storing
 * fails, _Beside searches the song's folder. Failures are not reported: they end in an empty
 * string, and the next choice is tried while there is one.
 */
#include "session/CoverArt.h"

#include "sources/SongTags.h"

#include <ReplacingFile.h>

#include <gio/gio.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

// In the order they are preferred when a folder has several.
const char* const kBesideNames[] = {"cover", "folder", "front"};
const char* const kBesideTypes[] = {"jpg", "jpeg", "png"};


std::string
FileUri(const std::string& path)
{
	gchar* uri = g_filename_to_uri(path.c_str(), NULL, NULL);
	// GLib makes URIs of absolute paths only; a relative one ends here as an empty string.
	if (uri == NULL)
		return "";
	std::string text = uri;
	g_free(uri);
	return text;
}


bool
MakeFolders(const std::string& folder)
{
	// Owner-only, as a cache of what one listens to should be.
	if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
		return false;
	struct stat st;
	// stat follows links, so a link to a folder will do.
	return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}	// namespace


std::string
CoverArt::CacheFolder()
{
	return std::string(g_get_user_cache_dir()) + "/orphix/covers";
}


std::string
CoverArt::UriFor(const std::string& path, const SongTags& tags)
{
	if (!tags.cover.empty()) {
		std::string cached = _Cached(path, tags);
		if (!cached.empty())
			return FileUri(cached);
	}
	std::string beside = _Beside(path);
	return beside.empty() ? "" : FileUri(beside);
}


std::string
CoverArt::_Cached(const std::string& path, const SongTags& tags)
{
	struct stat song;
	if (stat(path.c_str(), &song) != 0)
		return "";
	// A file changed in place may carry another cover: its time is in the
	// name, so the new one is written beside the old.
	std::string key = path + "\n"
		+ std::to_string((long long)song.st_mtim.tv_sec) + "."
		+ std::to_string((long)song.st_mtim.tv_nsec);
	// The hash turns a path of any length, slashes included, into 64 hex digits that fit one file
	// name.
	gchar* hash = g_compute_checksum_for_string(G_CHECKSUM_SHA256, key.c_str(),
		(gssize)key.size());
	std::string folder = CacheFolder();
	std::string cached = folder + "/" + hash + "." + tags.coverType;
	g_free(hash);
	struct stat st;
	// Path and time are both in the name, so a file found here is used as it is, without writing
	// the cover again.
	if (stat(cached.c_str(), &st) == 0 && S_ISREG(st.st_mode))
		return cached;
	if (!MakeFolders(folder))
		return "";
	BPrivate::ReplacingFile file;
	if (!file.Open(cached.c_str(), 0600)
		|| !file.Write(tags.cover.data(), tags.cover.size())
		|| file.Commit() != B_OK) {
		return "";
	}
	return cached;
}


std::string
CoverArt::_Beside(const std::string& path)
{
	size_t slash = path.rfind('/');
	std::string folder = slash == std::string::npos ? "."
													: path.substr(0, slash);
	// A song in the root, such as "/a.ogg", leaves nothing before its slash.
	if (folder.empty())
		folder = "/";
	DIR* dir = opendir(folder.c_str());
	if (dir == NULL)
		return "";
	std::string best;
	// Starts one past the last name, so that any of them can win at first. After "folder.png"
	// (rank 1) only a "cover" (rank 0) can replace it; of two with the same rank the first one
	// read stays.
	size_t bestRank = sizeof(kBesideNames) / sizeof(kBesideNames[0]);
	while (dirent* entry = readdir(dir)) {
		const char* name = entry->d_name;
		const char* dot = strrchr(name, '.');
		if (dot == NULL)
			continue;
		bool picture = false;
		for (const char* type : kBesideTypes)
			picture = picture || strcasecmp(dot + 1, type) == 0;
		if (!picture)
			continue;
		// Cut at the last dot: "cover.old.jpg" has the stem "cover.old" and matches no name.
		std::string stem(name, dot - name);
		for (size_t rank = 0; rank < bestRank; rank++) {
			if (strcasecmp(stem.c_str(), kBesideNames[rank]) != 0)
				continue;
			std::string candidate = folder + "/" + name;
			struct stat st;
			// A folder called "cover.jpg" is passed over and leaves bestRank alone, so a lesser
			// name can still win.
			if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
				best = candidate;
				bestRank = rank;
			}
			break;
		}
	}
	closedir(dir);
	return best;
}
