// A minimal add-on that carries the shared code and some of everything the
// compiler may export on its own: vtables, type info, template instances,
// an inline function's static.
#include <View.h>

#include <pluginproto.h>

#include <functional>

#include "DefaultPalette.h"
#include "LoadPalette.h"
#include "PaletteDirectory.h"
#include "SpectrumBox.h"

namespace {

class ProbeView : public BView {
public:
	ProbeView()
		:
		BView(BRect(0, 0, 33, 15), "probe", B_FOLLOW_NONE, B_WILL_DRAW)
	{
	}

	virtual void Draw(BRect)
	{
		static const uint16 kQuiet[163] = {};
		DrawSpectrumBox(this, BPoint(0, 0), kQuiet, kDefaultPalette,
			kDefaultColorCount);
	}
};

}	// namespace


inline int
ProbeCounter()
{
	static int counter = 0;
	return ++counter;
}


void*
probe_instantiate(void** data, const char*, const char*, uint32,
	plugin_info* info)
{
	*data = new ProbeView;
	std::function<void()> touch = [] { ProbeCounter(); };
	touch();
	BDirectory directory;
	FindPaletteDirectory(info != NULL ? info->ref : NULL, &directory);
	ListPaletteDirectory(&directory,
		[](const BString&, rgb_color* palette, int32) { free(palette); });
	return NULL;
}


void
probe_destroy(void*, void* data)
{
	delete (ProbeView*)data;
}


static plugin_descriptor sProbe = {PLUGIN_DESCRIPTOR_MAGIC,
	PLUGIN_DESCRIPTOR_VERSION, "ExportProbe", 1, PLUGIN_IS_VISUAL,
	"ExportProbe", "", NULL, NULL, probe_instantiate, probe_destroy};
static plugin_descriptor* sPlugs[] = {&sProbe, NULL};


extern "C" plugin_descriptor**
get_plugin_list()
{
	return sPlugs;
}
