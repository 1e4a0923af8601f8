// Playlists: any .m3u or .pls text gives songs that are there and problems
// of one line each, with no control byte in them. The first byte picks the
// form. Entries stay inside the fuzzer's own folder, so that no run walks
// the machine's folders.

#include <Playlist.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>


static std::string sFolder;


static void
RemoveFolder()
{
	for (const char* name : {"a.wav", "fuzz.m3u", "fuzz.pls"})
		unlink((sFolder + "/" + name).c_str());
	rmdir(sFolder.c_str());
}


extern "C" int
LLVMFuzzerInitialize(int* argc, char*** argv)
{
	char folder[] = "/tmp/orphix-fuzz-playlist.XXXXXX";
	if (mkdtemp(folder) == NULL)
		abort();
	sFolder = folder;
	atexit(RemoveFolder);
	FILE* song = fopen((sFolder + "/a.wav").c_str(), "wb");
	if (song == NULL)
		abort();
	fclose(song);
	return 0;
}


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	std::string text((const char*)data + 1, size - 1);
	if (text.find('/') != std::string::npos
		|| text.find("..") != std::string::npos
		|| text.find('%') != std::string::npos)
		return 0;
	std::string path = sFolder + ((data[0] & 1) ? "/fuzz.pls" : "/fuzz.m3u");
	FILE* file = fopen(path.c_str(), "wb");
	if (file == NULL)
		abort();
	if (!text.empty() && fwrite(text.data(), 1, text.size(), file)
			!= text.size())
		abort();
	fclose(file);

	Playlist playlist;
	std::vector<std::string> problems;
	int32 added = playlist.Add(path, &problems);
	if (added != playlist.CountSongs())
		abort();
	for (int32 i = 0; i < playlist.CountSongs(); i++) {
		struct stat st;
		if (stat(playlist.SongAt(i).c_str(), &st) != 0)
			abort();
	}
	for (const std::string& problem : problems) {
		if (problem.rfind(sFolder + "/", 0) != 0)
			abort();
		for (unsigned char c : problem) {
			if (c < 0x20 || c == 0x7f)
				abort();
		}
	}
	return 0;
}
