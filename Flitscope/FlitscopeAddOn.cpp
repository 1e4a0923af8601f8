// The add-on's entry points: the descriptor the host reads, and the
// callbacks it calls with the instance, which is the analyzer view.

#include <Window.h>

#include <pluginproto.h>

#include "FlitscopePlugin.h"
#include "PrefsView.h"

#if defined(__GNUC__) && !defined(_EXPORT)
#define _EXPORT __attribute__((visibility("default")))
#endif


static void* getspectrumplugin(void** data, const char* name,
	const char* header, uint32 size, plugin_info* info);
static void destroyspectrumplugin(void* plugin, void* data);
static void spectrumfilechange(void* data, const char* name, const char* path);
static status_t spectrumfilter(void* data, short* buffer, int32 count,
	filter_info* info);
static BView* filter_configureplugin(void* data);


// Filled by position: the file-change, audio and settings-panel callbacks, then hooks left NULL
// because the add-on supplies none.
static filter_plugin_ops ops = {PLUGIN_VISUAL_MAGIC, PLUGIN_VISUAL_VERSION,
	spectrumfilechange, spectrumfilter, filter_configureplugin, NULL, NULL,
	NULL};

static plugin_descriptor plugin = {PLUGIN_DESCRIPTOR_MAGIC,
	PLUGIN_DESCRIPTOR_VERSION, "Flitscope", 1, PLUGIN_IS_VISUAL, "Flitscope",
	"Traywave and Flitscope by the Glint visuals team\n\n", NULL, NULL,
	getspectrumplugin, destroyspectrumplugin};

static plugin_descriptor* plugs[] = {&plugin, NULL};


extern "C" _EXPORT plugin_descriptor**
get_plugin_list()
{
	return plugs;
}


static void*
getspectrumplugin(void** data, const char*, const char*, uint32,
	plugin_info* info)
{
	FlitscopePlugin* view = new FlitscopePlugin(info);

	// BRect edges are inclusive, so 0 to 33 by 0 to 15 is 34 by 16 pixels, just the spectrum box.
	// The view is 334 pixels wide and stays clipped until Pulse() widens the window for the tip.
	BWindow* window = new BWindow(BRect(0, 0, 33, 15).OffsetByCopy(10, 10),
		"Flitscope :-)", B_NO_BORDER_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL,
		B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_AVOID_FOCUS | B_NOT_MINIMIZABLE,
		B_ALL_WORKSPACES);
	window->AddChild(view);
	// In microseconds, so ten pulses a second; Pulse() moves the window after the pointer and
	// steps the tip's opening and closing.
	window->SetPulseRate(100000);
	// Show() starts the window's thread, so the child and the pulse rate are set first; from here
	// on the view needs the window's lock.
	window->Show();

	*data = view;
	return &ops;
}


static void
destroyspectrumplugin(void*, void* data)
{
	FlitscopePlugin* view = (FlitscopePlugin*)data;
	// Quit takes over the lock, and the window deletes the view with it.
	if (view->LockLooper())
		view->Window()->Quit();
}


static void
spectrumfilechange(void* data, const char* name, const char*)
{
	FlitscopePlugin* view = (FlitscopePlugin*)data;
	if (view->LockLooper()) {
		view->SetTitle(name);
		view->UnlockLooper();
	}
}


static status_t
spectrumfilter(void* data, short* buffer, int32 count, filter_info*)
{
	FlitscopePlugin* view = (FlitscopePlugin*)data;
	// Without the lock this buffer is not drawn, and the host gets 0, not the -1 that Render()
	// gives for a stopped instance. Render() locks again, which a looper allows on the same
	// thread.
	if (!view->LockLooper())
		return 0;
	status_t result = view->Render(buffer, count);
	view->UnlockLooper();
	return result;
}


static BView*
filter_configureplugin(void* data)
{
	return new PrefsView((FlitscopePlugin*)data);
}
