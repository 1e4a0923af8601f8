#include "TraywavePlugin.h"

#include <Menu.h>
#include <Message.h>


#include "DefaultPalette.h"
#include "PaletteMenuItem.h"
#include "SpectrumBox.h"


static const char* kPreferenceName = "Traywave";
static const char* kPaletteField = "TWAV:Palette";
static const float kBoxWidth = 34.0f;
static const float kBoxHeight = 16.0f;


TraywavePlugin::TraywavePlugin(plugin_info* info, BMenu* palettes)
	:
	BMenuItem(palettes, NULL),
	fController(info->controller),
	fPluginRef(*info->ref),
	fCurrentPalette("Default"),
	fPalette(kDefaultPalette),
	fColors(kDefaultColorCount),
	fKeepRunning(true),
	fCheckSelection(true)
{
	BMessage settings;
	fController->RetrievePreference(kPreferenceName, &settings);
	const char* stored;
	if (settings.FindString(kPaletteField, &stored) == B_OK)
		fCurrentPalette = stored;

	// Only a palette item can be restored; a stored "Quit Plugin" must not
	// stop a fresh instance.
	PaletteMenuItem* item = dynamic_cast<PaletteMenuItem*>(
		palettes->FindItem(fCurrentPalette.String()));
	if (item != NULL) {
		rgb_color* colors = item->Palette(&fColors);
		if (colors != NULL) {
			fPalette = colors;
			item->SetMarked(true);
		} else {
			fPalette = kDefaultPalette;
			fColors = kDefaultColorCount;
		}
	}
}


TraywavePlugin::~TraywavePlugin()
{
	BMessage settings;
	settings.AddString(kPaletteField, fCurrentPalette.String());
	fController->StorePreference(kPreferenceName, &settings);
}


void
TraywavePlugin::GetContentSize(float* width, float* height)
{
	*width = kBoxWidth;
	*height = kBoxHeight;
}


void
TraywavePlugin::DrawContent()
{
	// The box comes back with the next audio buffer; the bar's own repaint
	// leaves the area blank.
}


void
TraywavePlugin::Highlight(bool enabled)
{
	BMenuItem::Highlight(enabled);
	if (!enabled)
		fCheckSelection.store(true);
}


status_t
TraywavePlugin::Render(const short* buffer, int32 count)
{
	if (!fKeepRunning)
		return -1;

	BMenu* menu = Menu();

	if (fCheckSelection.exchange(false) && menu != NULL && menu->LockLooper()) {
		BMenu* palettes = Submenu();
		// A closed submenu has no window; its mark is then only touched under
		// the bar's lock, which is held.
		bool palettesLocked = palettes->LockLooper();

		BMenuItem* marked = palettes->FindMarked();
		if (marked != NULL) {
			PaletteMenuItem* item = dynamic_cast<PaletteMenuItem*>(marked);
			if (item != NULL) {
				int colors = 0;
				fPalette = item->Palette(&colors);
				fColors = colors;
				fCurrentPalette = item->Label();
			} else
				fKeepRunning = false;
		}

		if (palettesLocked)
			palettes->UnlockLooper();
		menu->UnlockLooper();
	}

	const uint16* magnitudes = fController->GetFFTForBuffer(buffer, 3);

	if (fPalette == NULL || menu == NULL)
		return 0;
	if (!menu->LockLooper())
		return 0;

	DrawSpectrumBox(menu, ContentLocation(), magnitudes, fPalette, fColors);

	menu->UnlockLooper();
	return 0;
}
