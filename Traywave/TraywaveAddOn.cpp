/*
 * Connects the host's plug-in interface to a menu-bar item that draws the spectrum. The host gets
 * the descriptor from get_plugin_list(), creates an instance through it and receives the callback
 * table; the item is stored as the instance data, which the audio and destroy callbacks cast back.
 */
#include <Menu.h>

#include <pluginproto.h>

#include "MenuBarInstall.h"
#include "PalettesMenu.h"
#include "TraywavePlugin.h"


static void* getspectrumplugin(void** data, const char* name,
	const char* header, uint32 size, plugin_info* info);
static void destroyspectrumplugin(void* plugin, void* data);
static void spectrumfilechange(void* data, const char* name, const char* path);
static status_t spectrumfilter(void* data, short* buffer, int32 count,
	filter_info* info);


static plugin_descriptor plugin = {PLUGIN_DESCRIPTOR_MAGIC,
	PLUGIN_DESCRIPTOR_VERSION, "Traywave", 1, PLUGIN_IS_VISUAL, "Traywave",
	"Traywave and Flitscope by the Glint visuals team\n\n", NULL, NULL,
	getspectrumplugin, destroyspectrumplugin};

// The settings-panel hook is NULL, since palettes are chosen in the item's own submenu.
static filter_plugin_ops ops = {PLUGIN_VISUAL_MAGIC, PLUGIN_VISUAL_VERSION,
	spectrumfilechange, spectrumfilter, NULL, NULL, NULL, NULL};

static plugin_descriptor* plugs[] = {&plugin, NULL};


extern "C" __attribute__((visibility("default"))) plugin_descriptor**
get_plugin_list()
{
	return plugs;
}


static void*
getspectrumplugin(void** data, const char* name, const char* header,
	uint32 size, plugin_info* info)
{
	// Built before the item, whose constructor searches it for the stored palette and takes it as
	// its submenu.
	BMenu* palettes = BuildPalettesMenu(info->ref);
	TraywavePlugin* item = new TraywavePlugin(info, palettes);
	InstallInMenuBar(item);

	*data = item;
	return &ops;
}


static void
destroyspectrumplugin(void* plugin, void* data)
{
	TraywavePlugin* item = static_cast<TraywavePlugin*>(data);
	// Detached before the delete, so that the bar does not keep a pointer to a freed item.
	RemoveFromMenuBar(item);
	delete item;
}


static void
spectrumfilechange(void* data, const char* name, const char* path)
{
}


static status_t
spectrumfilter(void* data, short* buffer, int32 count, filter_info* info)
{
	// Passes on -1 once "Quit Plugin" has been found marked.
	return static_cast<TraywavePlugin*>(data)->Render(buffer, count);
}
