#ifndef FLITSCOPE_TEST_INSTANCE_H
#define FLITSCOPE_TEST_INSTANCE_H

#include <Rect.h>

#include <pluginproto.h>

#include <string>
#include <vector>

#include "AddOnFolder.h"

class FlitscopePlugin;

// One add-on instance made and ended through the descriptor and the
// callback table, as the host does it.
class Instance {
public:
							Instance(AddOnFolder& folder);
							~Instance();

			void			Destroy();
			void			FileChange(const char* name);
			status_t		Filter();
			BView*			Configure();
	// Waits until the window has handled what was sent to it.
			void			Sync();

			FlitscopePlugin* View() const { return fView; }
			const filter_plugin_ops* Ops() const { return fOps; }

	// Read under the window's lock.
			BRect			WindowFrame() const;
			int				Phase() const;
			float			TitleWidth(const char* title) const;
	// The window's own pixels, 0xAARRGGBB.
			uint32			PixelAt(int32 x, int32 y) const;

private:
			const plugin_descriptor* fDescriptor;
			const filter_plugin_ops* fOps;
			FlitscopePlugin* fView;
			void*			fData;
			short			fSamples[1024];
};

// Moves the virtual clock by one pulse and waits until it is handled.
void OnePulse();
void UseVirtualClock();

uint32 Argb(const rgb_color& color);

#endif
