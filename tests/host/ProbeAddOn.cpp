// An add-on of the tests' own: it logs every callback, one line each, to
// the file named by HOST_PROBE_LOG. Built several times with a fault
// switched on to make the broken add-ons the host must refuse.

#include <Entry.h>
#include <Message.h>
#include <View.h>

#include <pluginproto.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>
#include <unistd.h>

#ifndef PROBE_MAGIC
#	define PROBE_MAGIC PLUGIN_DESCRIPTOR_MAGIC
#endif
#ifndef PROBE_VERSION
#	define PROBE_VERSION PLUGIN_DESCRIPTOR_VERSION
#endif
#ifndef PROBE_OPS_VERSION
#	define PROBE_OPS_VERSION PLUGIN_VISUAL_VERSION
#endif
#ifndef PROBE_FLAGS
#	define PROBE_FLAGS PLUGIN_IS_VISUAL
#endif

namespace {

struct Probe {
	OrphixController*	controller;
	FILE*				log;
	int32				runs;
	int32				filters;
	float				volume;
};


void
Log(Probe* probe, const std::string& line)
{
	if (probe->log != NULL) {
		fprintf(probe->log, "%s\n", line.c_str());
		fflush(probe->log);
	}
}


void
FileChange(void* data, const char* name, const char* path)
{
	Log((Probe*)data,
		std::string("filechange ") + (name ? name : "(null)") + "|"
			+ (path ? path : "(null)"));
}


status_t
Filter(void* data, short* buffer, int32 count, filter_info* info)
{
	Probe* probe = (Probe*)data;
	// Only when it changes, so that the usual log is all buffers.
	if (info->volume != probe->volume) {
		char volume[32];
		snprintf(volume, sizeof(volume), "volume %.2f", info->volume);
		Log(probe, volume);
		probe->volume = info->volume;
	}
	const uint16* magnitudes = probe->controller->GetFFTForBuffer(buffer, 3);
	const uint16* again = probe->controller->GetFFTForBuffer(buffer, 3);
	short other[2048] = {};
	const uint16* foreign = probe->controller->GetFFTForBuffer(other, 3);

	int32 nonzero = 0;
	for (int32 i = 0; i < 256; i++)
		nonzero += foreign[i] != 0;
	// Where the buffer is: its first and last left samples and its right.
	std::string line = "filter " + std::to_string(count) + " at "
		+ std::to_string(buffer[0]) + " "
		+ std::to_string(buffer[2 * (count - 1)]) + " "
		+ std::to_string(buffer[1]) + " shared "
		+ std::to_string(magnitudes == again) + " foreign "
		+ std::to_string(nonzero);
	// For delay figures: when the buffer came, and its first sound.
	if (getenv("HOST_PROBE_CLOCK") != NULL) {
		timespec now;
		clock_gettime(CLOCK_MONOTONIC, &now);
		int32 first = 0;
		while (first < count && buffer[first * 2] == 0
			&& buffer[first * 2 + 1] == 0)
			first++;
		line += " at "
			+ std::to_string(
				(long long)now.tv_sec * 1000000 + now.tv_nsec / 1000)
			+ " first " + std::to_string(first < count ? first : -1);
	}
	// As the player gives while the bars fall, after the sound ended.
	bool silent = count > 0;
	for (int32 i = 0; i < 2 * count && silent; i++)
		silent = buffer[i] == 0;
	if (silent)
		line += " silent";
	line += " :";
	for (int32 i = 0; i < 256; i++)
		line += " " + std::to_string(magnitudes[i]);
	Log(probe, line);
	// A slow add-on keeps a headless run going long enough to be signalled.
	const char* pause = getenv("HOST_PROBE_FILTER_PAUSE_US");
	if (pause != NULL)
		usleep((useconds_t)atoi(pause));
	// An instance that stops itself, as a menu-bar one can.
	const char* stopAfter = getenv("HOST_PROBE_STOP_AFTER");
	if (stopAfter != NULL && ++probe->filters >= atoi(stopAfter))
		return -1;
	return 0;
}


BView*
Configure(void* data)
{
	Log((Probe*)data, "configure");
	BView* panel = new BView(BRect(0, 0, 99, 49), "probe panel", B_FOLLOW_ALL,
		B_WILL_DRAW);
	panel->SetViewColor(200, 40, 40);
	return panel;
}


filter_plugin_ops sOps = {PLUGIN_VISUAL_MAGIC, (uint32)PROBE_OPS_VERSION,
	FileChange, Filter, Configure, NULL, NULL, NULL};


void*
Instantiate(void** data, const char* name, const char* header, uint32 size,
	plugin_info* info)
{
	Probe* probe = new Probe;
	probe->controller = info->controller;
	const char* logPath = getenv("HOST_PROBE_LOG");
	probe->log = logPath != NULL ? fopen(logPath, "a") : NULL;
	probe->runs = 0;
	probe->filters = 0;
	probe->volume = 1.0f;

	BMessage settings;
	status_t status = info->controller->RetrievePreference("HostProbe",
		&settings);
	bool found = settings.FindInt32("runs", &probe->runs) == B_OK;
	Log(probe,
		std::string("instantiate ")
			+ (info->ref != NULL && info->ref->name != NULL ? info->ref->name
															: "-")
			+ " retrieve " + (status == B_OK ? "ok" : "failed") + " runs "
			+ (found ? std::to_string(probe->runs) : "none"));
	*data = probe;
	return &sOps;
}


void
Destroy(void* plugin, void* data)
{
	Probe* probe = (Probe*)data;
	if (getenv("HOST_PROBE_NO_STORE") == NULL) {
		BMessage settings;
		settings.AddInt32("runs", probe->runs + 1);
		probe->controller->StorePreference("HostProbe", &settings);
	}
	Log(probe, "destroy");
	if (probe->log != NULL)
		fclose(probe->log);
	delete probe;
}


plugin_descriptor sPlugin = {(uint32)PROBE_MAGIC, (uint32)PROBE_VERSION,
	"HostProbe", 7, (uint32)PROBE_FLAGS, "HostProbe",
	"A probe of the tests.\n\n", NULL, NULL, Instantiate, Destroy};

plugin_descriptor* sPlugs[] = {&sPlugin, NULL};

}	// namespace


#ifndef PROBE_NO_ENTRY
extern "C" __attribute__((visibility("default"))) plugin_descriptor**
get_plugin_list()
{
	return sPlugs;
}
#else
// Something exported, under the wrong name.
extern "C" __attribute__((visibility("default"))) plugin_descriptor**
get_plugin_lst()
{
	return sPlugs;
}
#endif
