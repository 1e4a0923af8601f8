#include "Playlist.h"

#include "InputFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Folders and playlists nested deeper than this are refused.
const int32 kDeepest = 16;
// Far past any real list of songs.
const size_t kLargestPlaylist = 16 * 1024 * 1024;

const char* const kAudioExtensions[] = {"aac", "aif", "aifc", "aiff", "ape",
	"au", "caf", "flac", "m4a", "mka", "mp2", "mp3", "mpc", "oga", "ogg",
	"opus", "snd", "tta", "w64", "wav", "wma", "wv"};


std::string
Lower(std::string text)
{
	for (char& c : text)
		c = (char)tolower((unsigned char)c);
	return text;
}


std::string
ExtensionOf(const std::string& path)
{
	std::string leaf = fs::path(path).filename().string();
	size_t dot = leaf.find_last_of('.');
	if (dot == std::string::npos || dot == 0)
		return "";
	return Lower(leaf.substr(dot + 1));
}


std::string
Trim(const std::string& text)
{
	size_t start = 0;
	size_t end = text.size();
	while (start < end && isspace((unsigned char)text[start]))
		start++;
	while (end > start && isspace((unsigned char)text[end - 1]))
		end--;
	return text.substr(start, end - start);
}


int
HexValue(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	c = (char)tolower((unsigned char)c);
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	return -1;
}


// A playlist entry as a local path: "file://" URLs decoded, other URLs
// left as they are (and found missing), relative paths taken from the
// playlist's folder.
std::string
EntryPath(const std::string& entry, const fs::path& folder)
{
	std::string path = entry;
	if (Lower(path.substr(0, 7)) == "file://") {
		path = path.substr(7);
		// "file://host/path": only the local host is ours.
		if (!path.empty() && path[0] != '/') {
			size_t slash = path.find('/');
			path = slash == std::string::npos ? "" : path.substr(slash);
		}
		std::string decoded;
		for (size_t i = 0; i < path.size(); i++) {
			int high, low;
			if (path[i] == '%' && i + 2 < path.size()
				&& (high = HexValue(path[i + 1])) >= 0
				&& (low = HexValue(path[i + 2])) >= 0) {
				decoded += (char)(high * 16 + low);
				i += 2;
			} else
				decoded += path[i];
		}
		path = decoded;
	}
	fs::path resolved(path);
	if (resolved.is_relative())
		resolved = folder / resolved;
	return resolved.lexically_normal().string();
}

}	// namespace


bool
Playlist::NaturalLess(const std::string& a, const std::string& b)
{
	size_t i = 0;
	size_t j = 0;
	while (i < a.size() && j < b.size()) {
		if (isdigit((unsigned char)a[i]) && isdigit((unsigned char)b[j])) {
			// Compare the numbers by value: skip leading zeros, then the
			// longer run of digits is the larger number.
			size_t iEnd = i;
			size_t jEnd = j;
			while (iEnd < a.size() && isdigit((unsigned char)a[iEnd]))
				iEnd++;
			while (jEnd < b.size() && isdigit((unsigned char)b[jEnd]))
				jEnd++;
			size_t iStart = i;
			size_t jStart = j;
			while (iStart + 1 < iEnd && a[iStart] == '0')
				iStart++;
			while (jStart + 1 < jEnd && b[jStart] == '0')
				jStart++;
			size_t iLength = iEnd - iStart;
			size_t jLength = jEnd - jStart;
			if (iLength != jLength)
				return iLength < jLength;
			int order = a.compare(iStart, iLength, b, jStart, jLength);
			if (order != 0)
				return order < 0;
			i = iEnd;
			j = jEnd;
			continue;
		}
		int ca = tolower((unsigned char)a[i]);
		int cb = tolower((unsigned char)b[j]);
		if (ca != cb)
			return ca < cb;
		i++;
		j++;
	}
	if (a.size() - i != b.size() - j)
		return a.size() - i < b.size() - j;
	// Equal but for case or zeros: still one fixed order.
	return a < b;
}


bool
Playlist::IsAudioFile(const std::string& path)
{
	std::string extension = ExtensionOf(path);
	return std::find_if(std::begin(kAudioExtensions),
		std::end(kAudioExtensions), [&](const char* known) {
			return extension == known;
		}) != std::end(kAudioExtensions);
}


bool
Playlist::IsPlaylistFile(const std::string& path)
{
	std::string extension = ExtensionOf(path);
	return extension == "m3u" || extension == "m3u8" || extension == "pls";
}


int32
Playlist::Add(const std::string& path, std::vector<std::string>* problems)
{
	return _Add(path, 0, problems);
}


void
Playlist::_Report(const std::string& key, const std::string& problem,
	std::vector<std::string>* problems)
{
	if (fReported.insert(key).second && problems != NULL)
		problems->push_back(problem);
}


Playlist::Walking::Walking(std::vector<FileIdentity>* walking,
	const std::string& path)
	:
	fWalking(walking),
	fLoops(false),
	fPushed(false)
{
	struct stat st;
	if (stat(path.c_str(), &st) != 0)
		return;
	FileIdentity identity = {st.st_dev, st.st_ino};
	fLoops = std::find(walking->begin(), walking->end(), identity)
		!= walking->end();
	if (!fLoops) {
		walking->push_back(identity);
		fPushed = true;
	}
}


Playlist::Walking::~Walking()
{
	if (fPushed)
		fWalking->pop_back();
}


int32
Playlist::_Add(const std::string& path, int32 depth,
	std::vector<std::string>* problems)
{
	std::error_code error;
	fs::file_status status = fs::status(path, error);
	if (error || !fs::exists(status)) {
		_Report(path, path + ": no such file or folder", problems);
		return 0;
	}
	if (fs::is_directory(status))
		return _AddFolder(path, depth, problems);
	if (IsPlaylistFile(path))
		return _AddPlaylist(path, depth, problems);
	// A file named on its own is played whatever its name says; the
	// decoder tells whether it can.
	fSongs.push_back(path);
	return 1;
}


int32
Playlist::_AddFolder(const std::string& path, int32 depth,
	std::vector<std::string>* problems)
{
	if (depth >= kDeepest) {
		_Report(path, path + ": folders nested too deep; skipped", problems);
		return 0;
	}
	// A link back up the walk would repeat it at every level, each time
	// for every such link.
	Walking walking(&fWalking, path);
	if (walking.Loops()) {
		_Report(path, path + ": folder loops back into itself; skipped",
			problems);
		return 0;
	}
	std::error_code error;
	std::vector<std::string> names;
	for (fs::directory_iterator it(path, error), end; !error && it != end;
			it.increment(error)) {
		std::string name = it->path().filename().string();
		if (!name.empty() && name[0] != '.')
			names.push_back(name);
	}
	if (error) {
		_Report(path, path + ": cannot read folder: " + error.message(),
			problems);
		return 0;
	}
	std::sort(names.begin(), names.end(), NaturalLess);
	int32 added = 0;
	for (const std::string& name : names) {
		std::string child = (fs::path(path) / name).string();
		std::error_code childError;
		if (fs::is_directory(child, childError))
			added += _AddFolder(child, depth + 1, problems);
		else if (IsAudioFile(child)) {
			fSongs.push_back(child);
			added++;
		}
	}
	return added;
}


int32
Playlist::_AddPlaylist(const std::string& path, int32 depth,
	std::vector<std::string>* problems)
{
	if (depth >= kDeepest) {
		_Report(path, path + ": playlists nested too deep; skipped",
			problems);
		return 0;
	}
	Walking walking(&fWalking, path);
	if (walking.Loops()) {
		_Report(path, path + ": playlist loops back to itself; skipped",
			problems);
		return 0;
	}
	// Read whole, as a regular file only: a FIFO named like a playlist
	// would otherwise hold the player.
	std::string text, error;
	if (!ReadInputFile(path.c_str(), "playlist", kLargestPlaylist, &text,
			&error)) {
		_Report(path, error, problems);
		return 0;
	}
	std::istringstream file(text);
	fs::path folder = fs::absolute(fs::path(path)).parent_path();
	bool pls = ExtensionOf(path) == "pls";

	// Each entry with the line it came from.
	std::vector<std::pair<std::string, int32>> entries;
	std::map<long, std::pair<std::string, int32>> numbered;
	std::string line;
	int32 number = 0;
	while (std::getline(file, line)) {
		number++;
		if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
			line.erase(0, 3);
		line = Trim(line);
		if (line.empty())
			continue;
		if (!pls) {
			if (line[0] != '#')
				entries.push_back({line, number});
			continue;
		}
		if (line[0] == ';' || line[0] == '#' || line[0] == '[')
			continue;
		size_t equals = line.find('=');
		if (equals == std::string::npos)
			continue;
		std::string key = Lower(Trim(line.substr(0, equals)));
		if (key.compare(0, 4, "file") != 0 || key.size() == 4)
			continue;
		char* end = NULL;
		long index = strtol(key.c_str() + 4, &end, 10);
		if (*end != '\0')
			continue;
		numbered[index] = {Trim(line.substr(equals + 1)), number};
	}
	for (const auto& entry : numbered)
		entries.push_back(entry.second);

	int32 added = 0;
	for (const auto& [entry, line] : entries) {
		std::string resolved = EntryPath(entry, folder);
		std::error_code error;
		// A NUL would cut the name short: it names nothing.
		if (resolved.find('\0') != std::string::npos
			|| !fs::exists(resolved, error)) {
			_Report(resolved, path + ":" + std::to_string(line) + ": "
				+ EscapedBytes(entry) + ": no such file; skipped", problems);
			continue;
		}
		added += _Add(resolved, depth + 1, problems);
	}
	return added;
}
