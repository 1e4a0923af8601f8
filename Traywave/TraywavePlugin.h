#ifndef TRAYWAVE_PLUGIN_H
#define TRAYWAVE_PLUGIN_H

#include <Entry.h>
#include <GraphicsDefs.h>
#include <MenuItem.h>
#include <String.h>

#include <pluginproto.h>

#include <atomic>

class BMenu;

// The analyzer as a menu-bar item: it reserves room for the spectrum box,
// and the host's audio thread draws the box there through Render().
class TraywavePlugin : public BMenuItem {
public:
							TraywavePlugin(plugin_info* info, BMenu* palettes);
	virtual					~TraywavePlugin();

			status_t		Render(const short* buffer, int32 count);

protected:
	virtual	void			GetContentSize(float* width, float* height);
	virtual	void			DrawContent();
	virtual	void			Highlight(bool enabled);

private:

			OrphixController* fController;
			entry_ref		fPluginRef;
			BString			fCurrentPalette;
	// Borrowed: the built-in table or a palette item's array, both of
	// which outlive the item.
			const rgb_color* fPalette;
			int				fColors;
			bool			fKeepRunning;
	// Set on the menu-tracking thread, consumed by the audio thread.
			std::atomic<bool> fCheckSelection;
};

#endif
