/*
 * Turns files, folders and playlist files into one flat list of song paths. Add starts a walk with
 * fresh counters and a deadline; _Add sorts each path to _AddFolder, _AddPlaylist or _AddSong, and
 * the first two recurse. Every step asks _GoesOn, which turns false for the rest of the walk once
 * a limit is hit or a stop is asked for, so the recursion unwinds with the songs found so far. Two
 * stacks follow the recursion through scoped objects: Walking holds the identities of open folders
 * and playlists to detect loops, and Telling decides how many problems are shown.
 */
#include "player/Playlist.h"

#include "shared/InputFile.h"
#include "shared/MusicFileNames.h"

#include <NaturalOrder.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <exception>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Folders and playlists nested deeper than this are refused.
const int32 kDeepest = 16;
// Far past any real list of songs.
const size_t kLargestPlaylist = 16 * 1024 * 1024;


std::string
Lower(std::string text)
{
	for (char& c : text)
		c = (char)tolower((unsigned char)c);
	return text;
}


// The result points into the caller's text and is valid only as long as that is.
std::string_view
Trim(std::string_view text)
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
// playlist's folder. A URL naming another host has no local path: false,
// with the host in why.
bool
EntryPath(std::string_view entry, const fs::path& folder, std::string* path,
	std::string* why)
{
	std::string text(entry);
	if (Lower(text.substr(0, 7)) == "file://") {
		text.erase(0, 7);
		// "file://host/path": only the local host is ours, and a host
		// alone names no file.
		size_t slash = text.find('/');
		std::string host = Lower(text.substr(0, slash));
		if (!host.empty() && host != "localhost") {
			*why = "not on this computer (host "
				+ EscapedBytes(text.substr(0, slash)) + ")";
			return false;
		}
		if (slash == std::string::npos) {
			*why = "names no file";
			return false;
		}
		text.erase(0, slash);
		std::string decoded;
		for (size_t i = 0; i < text.size(); i++) {
			int high, low;
			// A percent sign without two hex digits after it is kept as it stands. A decoded %00
			// puts a NUL in the path, which _AddEntry turns away.
			if (text[i] == '%' && i + 2 < text.size()
				&& (high = HexValue(text[i + 1])) >= 0
				&& (low = HexValue(text[i + 2])) >= 0) {
				decoded += (char)(high * 16 + low);
				i += 2;
			} else
				decoded += text[i];
		}
		text = decoded;
	}
	fs::path resolved(text);
	if (resolved.is_relative())
		resolved = folder / resolved;
	*path = resolved.lexically_normal().string();
	return true;
}

}	// namespace


bool
Playlist::NaturalLess(const std::string& a, const std::string& b)
{
	return BPrivate::natural_less(a, b);
}


bool
Playlist::IsAudioFile(const std::string& path)
{
	return MusicFileNames::IsAudioFile(path);
}


bool
Playlist::IsPlaylistFile(const std::string& path)
{
	return MusicFileNames::IsPlaylistFile(path);
}


int32
Playlist::Add(const std::vector<std::string>& paths,
	std::vector<std::string>* problems)
{
	// The counters and the deadline cover all paths of this call together, while the songs and the
	// problems already told carry over from earlier calls.
	fEntriesRead = 0;
	fDeadline = std::chrono::steady_clock::now() + fLimits.time;
	fEnded = false;
	fProblems = problems;
	int32 added = 0;
	for (const std::string& path : paths) {
		// Set before _GoesOn, as a cut is reported under this name.
		fArgument = path;
		if (!_GoesOn())
			break;
		Telling telling(this, path, false);
		added += _Add(path, 0);
	}
	// The list belongs to the caller and may be gone after the return.
	fProblems = NULL;
	return added;
}


int32
Playlist::Insert(int32 index, const std::vector<std::string>& paths,
	std::vector<std::string>* problems)
{
	size_t before = fSongs.size();
	int32 added = Add(paths, problems);
	// The new songs are appended first and then rotated into place: X and Y put at 1 into A B C
	// give A B C X Y, then A X Y B C. A negative index means the front.
	size_t at = std::min<size_t>(std::max<int32>(index, 0), before);
	std::rotate(fSongs.begin() + at, fSongs.begin() + before, fSongs.end());
	return added;
}


void
Playlist::MoveSong(int32 from, int32 to)
{
	if (from < 0 || to < 0 || from >= CountSongs() || to >= CountSongs())
		return;
	// Moving 0 to 2 in A B C D gives B C A D; moving 3 to 1 gives A D B C. Equal positions rotate
	// by nothing.
	if (from < to)
		std::rotate(fSongs.begin() + from, fSongs.begin() + from + 1,
			fSongs.begin() + to + 1);
	else
		std::rotate(fSongs.begin() + to, fSongs.begin() + from,
			fSongs.begin() + from + 1);
}


Playlist::Telling::Telling(Playlist* playlist, const std::string& path,
	bool quiet)
	:
	fPlaylist(playlist),
	fOuter(playlist->fTelling),
	fPath(path),
	fShown(0),
	fMore(0),
	fQuiet(quiet)
{
	// Tellings nest as the walk does: the innermost takes the problems until its destructor puts
	// the outer one back.
	playlist->fTelling = this;
}


Playlist::Telling::~Telling()
{
	fPlaylist->fTelling = fOuter;
	// Not while out of memory unwinds the walk.
	if (fMore > 0 && fPlaylist->fProblems != NULL
		&& std::uncaught_exceptions() == 0) {
		// Added directly, so this line is not itself counted against the outer telling. With five
		// shown, eight problems end in "3 more problems not shown".
		fPlaylist->fProblems->push_back(EscapedBytes(fPath) + ": "
			+ std::to_string(fMore) + " more problems not shown");
	}
}


void
Playlist::_Report(const std::string& key, const std::string& problem)
{
	// A key is remembered only when its problem is shown; one that was silenced or merely counted
	// can still be told elsewhere.
	if (fReported.count(key) != 0)
		return;
	// A garbage playlist or a damaged tree would give a line for each of
	// its entries: the first few are told, the rest counted.
	if (fTelling != NULL) {
		if (fTelling->fQuiet)
			return;
		if (fTelling->fShown >= fLimits.problemsShown) {
			fTelling->fMore++;
			return;
		}
		fTelling->fShown++;
	}
	fReported.insert(key);
	if (fProblems != NULL)
		fProblems->push_back(problem);
}


bool
Playlist::_GoesOn()
{
	// Once ended, no check below runs again, so a limit is reported a single time.
	if (fEnded)
		return false;
	if (fStopping && fStopping()) {
		fEnded = true;
		return false;
	}
	if (fEntriesRead > fLimits.entries) {
		_Cut("after " + std::to_string(fLimits.entries) + " entries read");
	} else if (std::chrono::steady_clock::now() >= fDeadline) {
		char seconds[32];
		snprintf(seconds, sizeof(seconds), "%g", fLimits.time.count() / 1000.0);
		_Cut(std::string("after ") + seconds + " s of reading");
	}
	return !fEnded;
}


void
Playlist::_Cut(const std::string& limit)
{
	fEnded = true;
	// Goes past _Report, so a cut is told even inside a quiet telling or one that has shown its
	// share.
	if (fProblems != NULL) {
		fProblems->push_back(EscapedBytes(fArgument) + ": the playlist is cut "
			+ limit + "; the rest is skipped");
	}
}


bool
Playlist::_CountEntry()
{
	fEntriesRead++;
	return _GoesOn();
}


int32
Playlist::_AddSong(const std::string& path)
{
	if (!_GoesOn())
		return 0;
	// Songs from earlier calls count too, as the limit is for the whole list.
	if ((int64)fSongs.size() >= fLimits.songs) {
		_Cut("at " + std::to_string(fLimits.songs) + " songs");
		return 0;
	}
	fSongs.push_back(path);
	return 1;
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
	// Device and inode name the file itself, so a link or another spelling of the path is
	// recognised. Only what is still open counts: the same folder named twice side by side is no
	// loop.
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
	// A looping or unreadable path was never pushed; popping for it would remove its parent's
	// entry.
	if (fPushed)
		fWalking->pop_back();
}


int32
Playlist::_Add(const std::string& path, int32 depth)
{
	if (!_GoesOn())
		return 0;
	std::error_code error;
	fs::file_status status = fs::status(path, error);
	if (error || !fs::exists(status)) {
		_Report(path, EscapedBytes(path) + ": no such file or folder");
		return 0;
	}
	if (fs::is_directory(status))
		return _AddFolder(path, depth);
	if (IsPlaylistFile(path))
		return _AddPlaylist(path, depth);
	// A file named on its own is played whatever its name says; the
	// decoder tells whether it can.
	return _AddSong(path);
}


int32
Playlist::_AddFolder(const std::string& path, int32 depth)
{
	std::string shown = EscapedBytes(path);
	if (depth >= kDeepest) {
		_Report(path, shown + ": folders nested too deep; skipped");
		return 0;
	}
	// A link back up the walk would repeat it at every level, each time
	// for every such link.
	Walking walking(&fWalking, path);
	if (walking.Loops()) {
		_Report(path, shown + ": folder loops back into itself; skipped");
		return 0;
	}
	std::error_code error;
	std::vector<std::string> names;
	for (fs::directory_iterator it(path, error), end; !error && it != end;
		 it.increment(error)) {
		// Hidden names count as well, since reading them costs time too. Nothing has been added
		// yet, so 0 is the true count.
		if (!_CountEntry())
			return 0;
		std::string name = it->path().filename().string();
		if (!name.empty() && name[0] != '.')
			names.push_back(name);
	}
	if (error) {
		_Report(path, shown + ": cannot read folder: " + error.message());
		return 0;
	}
	// The directory gives its names in no particular order, so they are all gathered before any is
	// added.
	std::sort(names.begin(), names.end(), NaturalLess);
	int32 added = 0;
	for (const std::string& name : names) {
		// Playlists lying in a folder are not opened here; only sub-folders and audio files are
		// taken.
		std::string child = (fs::path(path) / name).string();
		std::error_code childError;
		if (fs::is_directory(child, childError))
			added += _AddFolder(child, depth + 1);
		else if (IsAudioFile(child))
			added += _AddSong(child);
		if (!_GoesOn())
			break;
	}
	return added;
}


int32
Playlist::_AddEntry(const std::string& playlist, const std::string& folder,
	int32 line, std::string_view entry, int32 depth)
{
	std::string resolved, why;
	bool local = EntryPath(entry, folder, &resolved, &why);
	std::error_code error;
	// A NUL would cut the name short: it names nothing.
	if (local
		&& (resolved.find('\0') != std::string::npos
			|| !fs::exists(resolved, error))) {
		local = false;
		why = "no such file";
	}
	if (!local) {
		// Keyed by the resolved path, so a missing file named in several playlists is told once.
		// Without a path, the playlist and the entry together make the key.
		_Report(resolved.empty() ? playlist + ":" + std::string(entry)
								 : resolved,
			EscapedBytes(playlist) + ":" + std::to_string(line) + ": "
				+ EscapedBytes(std::string(entry)) + ": " + why + "; skipped");
		return 0;
	}
	// The entry may itself be a folder or a playlist, so it goes a level deeper towards kDeepest.
	return _Add(resolved, depth + 1);
}


int32
Playlist::_AddPlaylist(const std::string& path, int32 depth)
{
	if (depth >= kDeepest) {
		_Report(path,
			EscapedBytes(path) + ": playlists nested too deep; skipped");
		return 0;
	}
	Walking walking(&fWalking, path);
	if (walking.Loops()) {
		_Report(path,
			EscapedBytes(path) + ": playlist loops back to itself; skipped");
		return 0;
	}
	// Read whole, as a regular file only: a FIFO named like a playlist
	// would otherwise hold the player.
	std::string text, error;
	if (!ReadInputFile(path.c_str(), "playlist", kLargestPlaylist, &text,
			&error)) {
		_Report(path, error);
		return 0;
	}
	bool pls = MusicFileNames::ExtensionOf(path) == "pls";
	std::string folder = fs::absolute(fs::path(path)).parent_path().string();
	// A playlist named many times tells its problems the first time only.
	bool told = !fReported.insert(std::string("\0", 1) + path).second;
	Telling telling(this, path, told);

	int32 added = 0;
	// Views into text: a .pls file's entries wait for their order.
	std::map<long, std::pair<std::string_view, int32>> numbered;
	std::string_view rest(text);
	int32 number = 0;
	while (!rest.empty()) {
		size_t newline = rest.find('\n');
		std::string_view line = rest.substr(0, newline);
		rest.remove_prefix(
			newline == std::string_view::npos ? rest.size() : newline + 1);
		number++;
		if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF")
			line.remove_prefix(3);
		line = Trim(line);
		if (line.empty())
			continue;
		if (!pls) {
			if (line[0] == '#')
				continue;
			if (!_CountEntry())
				break;
			added += _AddEntry(path, folder, number, line, depth);
			continue;
		}
		if (line[0] == ';' || line[0] == '#' || line[0] == '[')
			continue;
		size_t equals = line.find('=');
		if (equals == std::string_view::npos)
			continue;
		std::string key = Lower(std::string(Trim(line.substr(0, equals))));
		// Passes over other keys, such as titles and lengths, and a bare "file" without a number.
		if (key.compare(0, 4, "file") != 0 || key.size() == 4)
			continue;
		char* end = NULL;
		long index = strtol(key.c_str() + 4, &end, 10);
		// "file12" gives 12; "file1x" and "filename" leave characters unread and are skipped.
		if (*end != '\0')
			continue;
		if (!_CountEntry())
			break;
		// A repeated number replaces the earlier entry, along with the line reported for it.
		numbered[index] = {Trim(line.substr(equals + 1)), number};
	}
	for (const auto& [index, entry] : numbered) {
		if (!_GoesOn())
			break;
		added += _AddEntry(path, folder, entry.second, entry.first, depth);
	}
	return added;
}
