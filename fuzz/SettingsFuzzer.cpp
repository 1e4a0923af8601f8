// Settings files as the player reads them back: whatever lies in the
// folder under a setting's name gives that message or an empty one.

#include <delivery/PreferenceStore.h>

#include <Message.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>


static std::string sFolder;
static std::string sPath;


static void
RemoveFolder()
{
	unlink(sPath.c_str());
	rmdir(sFolder.c_str());
}


extern "C" int
LLVMFuzzerInitialize(int* argc, char*** argv)
{
	char folder[] = "/tmp/orphix-fuzz-settings.XXXXXX";
	if (mkdtemp(folder) == NULL)
		abort();
	sFolder = folder;
	sPath = sFolder + "/" + PreferenceStore::FileNameFor("Fuzz");
	atexit(RemoveFolder);
	return 0;
}


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FILE* file = fopen(sPath.c_str(), "wb");
	if (file == NULL)
		abort();
	if (size > 0 && fwrite(data, 1, size, file) != size)
		abort();
	fclose(file);

	PreferenceStore store(sFolder);
	BMessage message;
	status_t status = store.Retrieve("Fuzz", &message);
	if (status != B_OK && !message.IsEmpty())
		abort();
	return 0;
}
