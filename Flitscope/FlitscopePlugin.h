#ifndef FLITSCOPE_PLUGIN_H
#define FLITSCOPE_PLUGIN_H

#include <Entry.h>
#include <GraphicsDefs.h>
#include <String.h>
#include <View.h>

#include <pluginproto.h>

// One instance of the analyzer: the only child of a small floating window
// that follows the pointer. Everything here is touched under that window's
// lock, after construction.
class FlitscopePlugin : public BView {
public:
							FlitscopePlugin(plugin_info* info);
	virtual					~FlitscopePlugin();

	virtual	void			MessageReceived(BMessage* message);
	virtual	void			Draw(BRect updateRect);
	virtual	void			Pulse();

			void			TryLoadPalette(const char* name);
	// A new song: its name becomes the tip's text, and the tip opens when
	// it is switched on.
			void			SetTitle(const char* title);
	// Draws one frame of the spectrum; -1 once the instance has stopped.
			status_t		Render(const short* buffer, int32 frameCount);

	// Read under the window's lock.
			const entry_ref& PluginRef() const { return fPluginRef; }
			const BString&	CurrentPalette() const { return fCurrentPalette; }
			bool			ShowToolTip() const { return fShowToolTip; }
			const BString&	PlayingTitle() const { return fPlayingTitle; }
			const rgb_color* Palette(int* colors) const;
			int				ExpandPhase() const { return fExpandPhase; }

private:
			float			_TitleWidth() const;
			BPoint			_Placement(BPoint pointer, float width,
								float height) const;
	// The background and outline of the tip, and the view colour.
			void			_TipColors(rgb_color* low, rgb_color* high) const;

			OrphixController* fController;
			entry_ref		fPluginRef;
			BString			fCurrentPalette;
			BString			fPlayingTitle;
			rgb_color*		fPalette;
			int				fColors;
			bool			fKeepRunning;
			int				fExpandPhase;
			bool			fShowToolTip;
};

#endif
