#ifndef PREFS_VIEW_H
#define PREFS_VIEW_H

#include <Messenger.h>
#include <View.h>

class FlitscopePlugin;

// The settings panel the host shows. It changes the analyzer only by
// messages, and reaches it only through a messenger, so a panel that
// outlives its analyzer stays harmless.
class PrefsView : public BView {
public:
							PrefsView(FlitscopePlugin* plugin);
	virtual					~PrefsView();

	virtual	void			MessageReceived(BMessage* message);
	virtual	void			AttachedToWindow();

private:
	// Never dereferenced without the analyzer's lock, taken through
	// fMessenger.
			FlitscopePlugin* fPlugin;
			BMessenger		fMessenger;
};

#endif
