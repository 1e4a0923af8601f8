/*
 * Shows a palette menu and a tip check box for one analyzer and passes the user's changes on to
 * it. AttachedToWindow() copies the analyzer's state under its lock and builds the controls from
 * the copies; the controls send to this view, and MessageReceived() forwards to the analyzer,
 * which applies the change in its own window's thread.
 */
#include "PrefsView.h"

#include <CheckBox.h>
#include <Directory.h>
#include <Entry.h>
#include <InterfaceDefs.h>
#include <Looper.h>
#include <Menu.h>
#include <MenuField.h>
#include <Message.h>
#include <String.h>


#include "DefaultPalette.h"
#include "FlitscopeMessages.h"
#include "FlitscopePlugin.h"
#include "PaletteDirectory.h"
#include "PaletteMenuItem.h"


static const uint32 kChildResizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP;
static const uint32 kChildFlags = B_WILL_DRAW | B_NAVIGABLE;


// The analyzer must still be alive and in its window here, because the messenger takes its looper
// from it.
PrefsView::PrefsView(FlitscopePlugin* plugin)
	:
	BView(BRect(0, 0, 200, 150), "Flitscope Prefs", 0, 0),
	fPlugin(plugin),
	fMessenger(plugin)
{
}


PrefsView::~PrefsView()
{
}


void
PrefsView::AttachedToWindow()
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));

	// Copies taken under the analyzer's lock; the folder is listed after it
	// is released.
	bool analyzerFound = false;
	entry_ref pluginRef;
	BString currentPalette;
	bool showToolTip = true;
	if (fMessenger.LockTarget()) {
		BLooper* looper = NULL;
		BHandler* target = fMessenger.Target(&looper);
		// The lock covers the looper, not the view's presence in it, so fPlugin is dereferenced
		// only once the messenger still resolves to that same view.
		if (target != NULL && target == fPlugin) {
			pluginRef = fPlugin->PluginRef();
			currentPalette = fPlugin->CurrentPalette();
			showToolTip = fPlugin->ShowToolTip();
			analyzerFound = true;
		}
		// Released whether or not the target matched; otherwise the analyzer's window would stay
		// locked.
		if (looper != NULL)
			looper->Unlock();
	}

	BMenu* menu = new BMenu("Palette", B_ITEMS_IN_COLUMN);
	menu->SetRadioMode(true);

	BDirectory directory;
	if (analyzerFound && FindPaletteDirectory(&pluginRef, &directory) == B_OK) {
		// "Default" always means the built-in palette, so it is this item,
		// not a file of that name, that shows it in use.
		const bool builtInCurrent = currentPalette == "Default";
		rgb_color* defaultCopy = CopyDefaultPalette();
		if (defaultCopy != NULL) {
			// The message carries no "palette" string, which the analyzer reads as the built-in
			// palette.
			PaletteMenuItem* item = new PaletteMenuItem(defaultCopy,
				kDefaultColorCount, "Default", new BMessage(kMsgSetPalette), 0,
				0);
			menu->AddItem(item);
			if (builtInCurrent)
				item->SetMarked(true);
		}

		ListPaletteDirectory(&directory,
			[&](const BString& name, rgb_color* palette, int32 count) {
				BMessage* message = new BMessage(kMsgSetPalette);
				message->AddString("palette", name.String());
				PaletteMenuItem* item = new PaletteMenuItem(palette, count,
					name.String(), message, 0, 0);
				menu->AddItem(item);
				// With "Default" in use, a file also named "Default" stays unmarked, so the radio
				// menu shows the built-in item.
				if (name == currentPalette && !builtInCurrent)
					item->SetMarked(true);
			});
	}

	// Reaches only items already in the menu, so it comes after they are added.
	menu->SetTargetForItems(this);
	menu->SetLabelFromMarked(true);

	BMenuField* paletteField = new BMenuField(BRect(10, 10, 180, 29), "palette",
		"Palette: ", menu, kChildResizingMode, kChildFlags);
	AddChild(paletteField);

	BCheckBox* toolTipBox = new BCheckBox(BRect(10, 30, 180, 49), "useTT",
		"Show tooltip on song change", new BMessage(kMsgSetToolTip),
		kChildResizingMode, kChildFlags);
	AddChild(toolTipBox);
	toolTipBox->SetValue(showToolTip ? B_CONTROL_ON : B_CONTROL_OFF);
	// A target needs a looper, which this view has only once attached; hence not in the
	// constructor.
	toolTipBox->SetTarget(this);

	// The analyzer is being destroyed: nothing here could reach it.
	if (!analyzerFound) {
		menu->SetEnabled(false);
		toolTipBox->SetEnabled(false);
	}
}


void
PrefsView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgSetPalette:
		case kMsgSetToolTip:
		{
			// A gone analyzer makes the send fail; there is nothing to tell.
			BMessage copy(*message);
			// The copy keeps the sender's fields, "palette" or "be:value"; the infinite timeout
			// waits for room in a full queue instead of dropping the change.
			fMessenger.SendMessage(&copy, (BHandler*)NULL, B_INFINITE_TIMEOUT);
			break;
		}
		default:
			BView::MessageReceived(message);
			break;
	}
}
