/*
 * Drives one add-on instance through its descriptor and callback table, as a host would, and lets
 * tests look into its window. The constructor gets the plugin's data pointer, which later table
 * calls hand back and which also serves as the view. The reading methods take the looper's lock
 * and return a fallback value when they can't get it.
 */
#include "Instance.h"

#include <Clock.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <string.h>

#include "FlitscopePlugin.h"


Instance::Instance(AddOnFolder& folder)
	:
	fDescriptor(get_plugin_list()[0]),
	fOps(NULL),
	fView(NULL),
	fData(NULL)
{
	memset(fSamples, 0, sizeof(fSamples));
	fOps = (const filter_plugin_ops*)fDescriptor->Instantiate_Plugin(&fData,
		NULL, NULL, 0, folder.Info());
	fView = (FlitscopePlugin*)fData;
}


Instance::~Instance()
{
	Destroy();
}


void
Instance::Destroy()
{
	if (fData == NULL)
		return;
	fDescriptor->Destroy_Plugin(NULL, fData);
	// Clearing the pointers makes a second call do nothing, so the destructor may follow an
	// explicit Destroy.
	fData = NULL;
	fView = NULL;
}


void
Instance::FileChange(const char* name)
{
	fOps->FileChange(fData, name, "/nowhere/song.wav");
}


status_t
Instance::Filter()
{
	return fOps->Filter(fData, fSamples, 512, NULL);
}


BView*
Instance::Configure()
{
	return fOps->Configure(fData);
}


void
Instance::Sync()
{
	BWindow* window = NULL;
	if (fView->LockLooper()) {
		window = fView->Window();
		fView->UnlockLooper();
	}
	// Called after unlocking, because the window's thread needs that lock to handle what is being
	// waited for.
	if (window != NULL)
		window->_Sync();
}


BRect
Instance::WindowFrame() const
{
	BRect frame;
	if (fView->LockLooper()) {
		frame = fView->Window()->Frame();
		fView->UnlockLooper();
	}
	return frame;
}


int
Instance::Phase() const
{
	int phase = -1;
	if (fView->LockLooper()) {
		phase = fView->ExpandPhase();
		fView->UnlockLooper();
	}
	return phase;
}


float
Instance::TitleWidth(const char* title) const
{
	float width = -1;
	if (fView->LockLooper()) {
		int32 length = strlen(title);
		width = fView->StringWidth(title, length < 290 ? length : 290);
		fView->UnlockLooper();
	}
	return width;
}


uint32
Instance::PixelAt(int32 x, int32 y) const
{
	uint32 pixel = 0;
	if (fView->LockLooper()) {
		BWindow* window = fView->Window();
		// Pixels lie row by row: in a window 34 wide, (3, 2) is entry 2 * 34 + 3 = 71. Points
		// outside give 0.
		if (x >= 0 && y >= 0 && x < window->_BitsWidth()
			&& y < window->_BitsHeight())
			pixel = window->_Bits()[y * window->_BitsWidth() + x];
		fView->UnlockLooper();
	}
	return pixel;
}


void
OnePulse()
{
	BPrivate::Clock::Default().Advance(100000);
}


void
UseVirtualClock()
{
	BPrivate::Clock::Default().SetMode(BPrivate::Clock::kVirtual);
}


uint32
Argb(const rgb_color& color)
{
	// Widening comes first, as 255 shifted by 24 overflows a signed int; (240, 240, 100, 255)
	// gives 0xfff0f064.
	return (uint32)color.alpha << 24 | (uint32)color.red << 16
		| (uint32)color.green << 8 | color.blue;
}
