// Playlists: any .m3u or .pls text gives songs that are there and problems
// of one line each, with no control byte in them, within the limits. The
// first byte picks the form.
//
// Entries may name anything: absolute paths, "..", file:// URLs with hosts
// and escapes. So that no input walks or reads the machine's own folders,
// the target runs in a user and mount namespace of its own, its root a
// private temporary folder holding a small tree of songs, folders, links
// and playlists; libFuzzer's own folders and files (corpus, seeds,
// findings) are mounted into it at the places they have outside. Where
// namespaces are refused, inputs that could leave the folder are set
// aside instead and the target says so once.

#include <player/Playlist.h>

#include <sanitizer/common_interface_defs.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>


static std::string sRoot;
static bool sConfined = false;
// The private tree as seen from inside: "/" once confined.
static std::string sTree;
static std::vector<std::string> sMounts;
static std::vector<std::string> sMade;
static int sRealRoot = -1;
static std::string sCwd;


static void
MakeFolders(const std::string& path, bool record)
{
	for (size_t slash = 1; slash != std::string::npos;) {
		slash = path.find('/', slash + 1);
		std::string part = path.substr(0, slash);
		if (mkdir(part.c_str(), 0700) == 0 && record)
			sMade.push_back(part);
	}
}


static bool
WriteText(const std::string& path, const std::string& text)
{
	FILE* file = fopen(path.c_str(), "wb");
	if (file == NULL)
		return false;
	bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
	return fclose(file) == 0 && ok;
}


static const char* const kFiles[] = {"music/a.wav", "music/with space.wav",
	"music/sub/b.flac", "music/sub/notes.txt", "lists/x.m3u", "lists/y.pls",
	"fuzz.m3u", "fuzz.pls"};
static const char* const kLinks[] = {"music/loop", "music/up", "lists/music",
	"lists/self.m3u"};


static void
BuildTree(const std::string& tree)
{
	MakeFolders(tree + "/music/sub", false);
	MakeFolders(tree + "/lists", false);
	for (const char* song : {"music/a.wav", "music/with space.wav",
			 "music/sub/b.flac", "music/sub/notes.txt"}) {
		if (!WriteText(tree + "/" + song, ""))
			abort();
	}
	if (!WriteText(tree + "/lists/x.m3u",
			"../music\nfile:///music/a.wav\n"
			"file://localhost/music/with%20space.wav\ny.pls\n")
		|| !WriteText(tree + "/lists/y.pls",
			"[playlist]\nFile1=x.m3u\n"
			"File2=/music/sub/b.flac\n"))
		abort();
	if (symlink(".", (tree + "/music/loop").c_str()) != 0
		|| symlink("..", (tree + "/music/up").c_str()) != 0
		|| symlink("../music", (tree + "/lists/music").c_str()) != 0
		|| symlink("x.m3u", (tree + "/lists/self.m3u").c_str()) != 0
		|| mkfifo((tree + "/lists/pipe.m3u").c_str(), 0600) != 0)
		abort();
}


static void
RemoveTree()
{
	if (sConfined) {
		// Back to the machine's root: the leak check at exit reads /proc.
		if (fchdir(sRealRoot) != 0 || chroot(".") != 0
			|| chdir(sCwd.c_str()) != 0)
			return;
		for (auto it = sMounts.rbegin(); it != sMounts.rend(); ++it)
			umount2((sRoot + *it).c_str(), MNT_DETACH);
		for (const std::string& made : sMade)
			chmod(made.c_str(), 0700);
		for (const std::string& path : sMounts)
			unlink((sRoot + path).c_str());
		for (auto it = sMade.rbegin(); it != sMade.rend(); ++it)
			rmdir(it->c_str());
	}
	for (const char* name : kFiles)
		unlink((sRoot + "/" + name).c_str());
	for (const char* name : kLinks)
		unlink((sRoot + "/" + name).c_str());
	unlink((sRoot + "/lists/pipe.m3u").c_str());
	for (const char* name : {"/music/sub", "/music", "/lists", ""})
		rmdir((sRoot + name).c_str());
}


static bool
WriteMap(const char* file, const std::string& text)
{
	int fd = open(file, O_WRONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
	close(fd);
	return ok;
}


// Makes a place inside root for what libFuzzer reads and writes, at the
// path it has outside; it is mounted there later.
static bool
PlaceOutside(const std::string& path)
{
	char resolved[PATH_MAX];
	if (realpath(path.c_str(), resolved) == NULL)
		return true;
	std::string inside = sRoot + resolved;
	struct stat st;
	if (stat(resolved, &st) != 0)
		return false;
	if (S_ISDIR(st.st_mode))
		MakeFolders(inside, true);
	else {
		MakeFolders(inside.substr(0, inside.rfind('/')), true);
		if (!WriteText(inside, ""))
			return false;
	}
	sMounts.push_back(resolved);
	return true;
}


// False with why set when the inputs cannot be kept inside.
static bool
Confine(int argc, char** argv, std::string* why)
{
	std::vector<std::string> outside;
	for (int i = 1; i < argc; i++) {
		std::string arg = argv[i];
		// Those modes start programs through the shell, which the
		// private root does not hold.
		for (const char* flag : {"-jobs=", "-workers=", "-fork=", "-merge="}) {
			if (arg.rfind(flag, 0) == 0) {
				*why = std::string(flag, strlen(flag) - 1) + " starts others";
				return false;
			}
		}
		if (arg.rfind("-artifact_prefix=", 0) == 0) {
			std::string prefix = arg.substr(17);
			size_t slash = prefix.rfind('/');
			outside.push_back(
				slash == std::string::npos ? "." : prefix.substr(0, slash + 1));
		} else if (arg.rfind("-exact_artifact_path=", 0) == 0) {
			std::string exact = arg.substr(21);
			size_t slash = exact.rfind('/');
			outside.push_back(
				slash == std::string::npos ? "." : exact.substr(0, slash + 1));
		} else if (arg.rfind("-dict=", 0) == 0)
			outside.push_back(arg.substr(6));
		else if (arg[0] != '-')
			outside.push_back(arg);
	}
	char cwd[PATH_MAX];
	if (getcwd(cwd, sizeof(cwd)) == NULL) {
		*why = strerror(errno);
		return false;
	}

	uid_t uid = getuid();
	gid_t gid = getgid();
	if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
		*why = std::string("no private namespace: ") + strerror(errno);
		return false;
	}
	if (!WriteMap("/proc/self/setgroups", "deny")
		|| !WriteMap("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
		|| !WriteMap("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
		abort();
	if (mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) != 0)
		abort();
	MakeFolders(sRoot + cwd, true);
	for (const std::string& path : outside) {
		if (!PlaceOutside(path))
			abort();
	}
	// The folders leading to libFuzzer's own can be passed through but not
	// listed, so that a walk from the root does not read the corpus.
	for (const std::string& made : sMade)
		chmod(made.c_str(), 0111);
	for (const std::string& path : sMounts) {
		if (mount(path.c_str(), (sRoot + path).c_str(), NULL, MS_BIND | MS_REC,
				NULL)
			!= 0)
			abort();
	}
	sCwd = cwd;
	// Out of the inputs' reach: they cannot name a descriptor.
	sRealRoot = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
	if (sRealRoot < 0 || chroot(sRoot.c_str()) != 0 || chdir(cwd) != 0)
		abort();
	// The powers that would override that go, but for the two the way
	// out at exit needs.
	__user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
	__user_cap_data_struct caps[2] = {};
	caps[0].effective = caps[0].permitted = (1u << CAP_SYS_CHROOT)
		| (1u << CAP_SYS_ADMIN);
	if (syscall(SYS_capset, &header, caps) != 0)
		abort();
	return true;
}


extern "C" int
LLVMFuzzerInitialize(int* argc, char*** argv)
{
	char folder[] = "/tmp/orphix-fuzz-playlist.XXXXXX";
	if (mkdtemp(folder) == NULL)
		abort();
	sRoot = folder;
	BuildTree(sRoot);
	// The symbolizer starts now, outside, so that a report from inside
	// still names functions and lines.
	char where[256];
	__sanitizer_symbolize_pc(__builtin_return_address(0), "%p %F %L", where,
		sizeof(where));
	std::string why;
	sConfined = Confine(*argc, *argv, &why);
	sTree = sConfined ? "" : sRoot;
	if (!sConfined) {
		fprintf(stderr,
			"fuzz_playlist: %s; inputs holding '/', '..' or '%%' "
			"are set aside\n",
			why.c_str());
	}
	atexit(RemoveTree);
	return 0;
}


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	std::string text((const char*)data + 1, size - 1);
	if (!sConfined
		&& (text.find('/') != std::string::npos
			|| text.find("..") != std::string::npos
			|| text.find('%') != std::string::npos))
		return 0;
	bool pls = (data[0] & 1) != 0;
	std::string path = sTree + (pls ? "/fuzz.pls" : "/fuzz.m3u");
	// The other form stays empty, so that each input is the whole story.
	if (!WriteText(sTree + (pls ? "/fuzz.m3u" : "/fuzz.pls"), "")
		|| !WriteText(path, text))
		abort();

	Playlist playlist;
	Playlist::Limits limits;
	limits.songs = 300;
	limits.entries = 2000;
	limits.time = std::chrono::milliseconds(5000);
	playlist.SetLimits(limits);
	std::vector<std::string> problems;
	int32 added = playlist.Add(path, &problems);
	if (added != playlist.CountSongs() || added > limits.songs)
		abort();
	for (int32 i = 0; i < playlist.CountSongs(); i++) {
		struct stat st;
		if (stat(playlist.SongAt(i).c_str(), &st) != 0)
			abort();
	}
	// The argument and each of the tree's four playlists tell at most
	// their first five problems and a count; one more says it was cut.
	if (problems.size() > (size_t)(5 * (limits.problemsShown + 1) + 1))
		abort();
	for (const std::string& problem : problems) {
		if (problem.rfind(sTree + "/", 0) != 0)
			abort();
		for (unsigned char c : problem) {
			if (c < 0x20 || c == 0x7f)
				abort();
		}
	}
	return 0;
}
