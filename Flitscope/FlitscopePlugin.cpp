#include "FlitscopePlugin.h"

#include <Directory.h>
#include <Font.h>
#include <Message.h>
#include <Path.h>
#include <Screen.h>
#include <Window.h>

#include <math.h>
#include <stdlib.h>

#include <algorithm>

#include "DefaultPalette.h"
#include "FlitscopeMessages.h"
#include "LoadPalette.h"
#include "PaletteDirectory.h"
#include "SpectrumBox.h"


static const char* kPreferenceName = "Flitscope";
static const char* kPaletteField = "FLS:Palette";
static const char* kToolTipField = "FLS:ToolTip";
static const char* kDefaultPaletteName = "Default";

static const int32 kTitleByteLimit = 290;
static const float kMaxTitleWidth = 290.0f;
// The box, plus room for the text to start right of it and end with a margin.
static const float kTipExtra = 44.0f;
// The closed window is the box: 34 pixels, a frame width of 33.
static const float kBoxPixels = 34.0f;
static const float kClosedWidth = kBoxPixels - 1;
static const float kStep = 30.0f;
static const float kTextLeft = 37.0f;
static const BPoint kPointerOffset(14, 23);

enum {
	kTipClosed = 0,
	kTipOpening = 1,
	kTipClosing = 2,
	kTipOpenFirst = 13
};


// The name is joined to the palette folder: only a plain entry of that
// folder may be read, never the folder itself or anything outside it.
static bool
IsSingleEntryName(const BString& name)
{
	return !name.IsEmpty() && name != "." && name != ".."
		&& name.FindFirst("/") < 0;
}


FlitscopePlugin::FlitscopePlugin(plugin_info* info)
	:
	BView(BRect(0, 0, 333, 15), "FlitscopePlugin", 0,
		B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_PULSE_NEEDED),
	fController(info->controller),
	fPluginRef(*info->ref),
	fPalette(NULL),
	fColors(0),
	fKeepRunning(true),
	fExpandPhase(kTipClosed),
	fShowToolTip(true)
{
	BMessage settings;
	fController->RetrievePreference(kPreferenceName, &settings);

	fCurrentPalette = kDefaultPaletteName;
	const char* stored;
	if (settings.FindString(kPaletteField, &stored) == B_OK)
		fCurrentPalette = stored;
	bool showToolTip;
	if (settings.FindBool(kToolTipField, &showToolTip) == B_OK)
		fShowToolTip = showToolTip;

	TryLoadPalette(fCurrentPalette.String());
}


FlitscopePlugin::~FlitscopePlugin()
{
	BMessage settings;
	settings.AddString(kPaletteField, fCurrentPalette.String());
	settings.AddBool(kToolTipField, fShowToolTip);
	fController->StorePreference(kPreferenceName, &settings);

	free(fPalette);
}


void
FlitscopePlugin::TryLoadPalette(const char* name)
{
	// A copy: name may point into fCurrentPalette.
	const BString chosen(name);
	BString leaf(chosen);

	free(fPalette);
	fPalette = NULL;
	fColors = 0;

	// "", "." and ".." name no file of their own, but with ".txt" added
	// they do.
	if (leaf != kDefaultPaletteName && leaf.FindFirst("/") < 0) {
		BDirectory directory;
		if (FindPaletteDirectory(&fPluginRef, &directory) == B_OK) {
			int32 count = 0;
			BPath path;
			if (IsSingleEntryName(leaf)
				&& path.SetTo(&directory, leaf.String()) == B_OK)
				count = LoadPalette(path.Path(), &fPalette);
			if (count <= 0) {
				leaf += ".txt";
				if (path.SetTo(&directory, leaf.String()) == B_OK)
					count = LoadPalette(path.Path(), &fPalette);
			}
			if (count > 0)
				fColors = count;
			else
				fPalette = NULL;
		}
	}

	if (fColors != 0)
		fCurrentPalette = chosen;
	else {
		fPalette = CopyDefaultPalette();
		if (fPalette != NULL)
			fColors = kDefaultColorCount;
		fCurrentPalette = kDefaultPaletteName;
	}

	rgb_color low;
	rgb_color high;
	_TipColors(&low, &high);
	SetViewColor(low);
}


void
FlitscopePlugin::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgSetPalette:
		{
			const char* name;
			if (message->FindString("palette", &name) != B_OK)
				name = kDefaultPaletteName;
			TryLoadPalette(name);
			break;
		}
		case kMsgSetToolTip:
		{
			int32 value;
			if (message->FindInt32("be:value", &value) == B_OK)
				fShowToolTip = value != 0;
			break;
		}
		default:
			BView::MessageReceived(message);
			break;
	}
}


status_t
FlitscopePlugin::Render(const short* buffer, int32 frameCount)
{
	if (!fKeepRunning)
		return -1;

	const uint16* magnitudes = fController->GetFFTForBuffer(buffer, 3);
	if (fPalette == NULL)
		return 0;
	if (!LockLooper())
		return 0;
	DrawSpectrumBox(this, BPoint(0, 0), magnitudes, fPalette, fColors);
	UnlockLooper();
	return 0;
}


const rgb_color*
FlitscopePlugin::Palette(int* colors) const
{
	if (colors != NULL)
		*colors = fColors;
	return fPalette;
}


void
FlitscopePlugin::SetTitle(const char* title)
{
	fPlayingTitle = title != NULL ? title : "";
	if (fShowToolTip)
		fExpandPhase = kTipOpening;
}


void
FlitscopePlugin::Pulse()
{
	BWindow* window = Window();
	if (window == NULL)
		return;

	BPoint where;
	uint32 buttons;
	GetMouse(&where, &buttons, true);
	ConvertToScreen(&where);

	// The size this pulse leaves, so that the window is placed by it.
	BRect frame = window->Frame();
	bool resize = false;
	if (fExpandPhase == kTipOpening) {
		frame.right += kStep;
		float width = _TitleWidth();
		// Also catches a width that is not a number.
		if (!(width < kMaxTitleWidth))
			width = kMaxTitleWidth;
		const float target = width + kTipExtra;
		if (frame.Width() >= target) {
			frame.right = frame.left + target - 1;
			fExpandPhase = kTipOpenFirst;
		}
		resize = true;
	} else if (fExpandPhase > kTipClosing) {
		fExpandPhase--;
	} else if (fExpandPhase == kTipClosing) {
		frame.right -= kStep;
		if (frame.Width() <= kBoxPixels) {
			frame.right = frame.left + kClosedWidth;
			fExpandPhase = kTipClosed;
		}
		resize = true;
	}

	window->MoveTo(_Placement(where, frame.Width(), frame.Height()));
	if (resize) {
		window->ResizeTo(frame.Width(), frame.Height());
		// The outline follows the window's edge; the box keeps its bars.
		Invalidate(BRect(kBoxPixels, 0, Bounds().right, Bounds().bottom));
	}
}


// Right of and below the pointer; on the other side of it, as far away,
// where that would leave part of the window off the screen.
BPoint
FlitscopePlugin::_Placement(BPoint pointer, float width, float height) const
{
	BPoint where = pointer + kPointerOffset;
	BRect screen = BScreen(Window()).Frame();
	if (!screen.IsValid())
		return where;
	if (where.x + width > screen.right) {
		where.x = pointer.x - kPointerOffset.x - width;
		// Wider than either side: as far right as the screen allows.
		if (where.x < screen.left)
			where.x = std::max(screen.left, screen.right - width);
	}
	if (where.y + height > screen.bottom) {
		where.y = pointer.y - kPointerOffset.y - height;
		if (where.y < screen.top)
			where.y = std::max(screen.top, screen.bottom - height);
	}
	return where;
}


void
FlitscopePlugin::Draw(BRect updateRect)
{
	// The box itself is repainted with every audio buffer.
	if (updateRect.right < kBoxPixels)
		return;
	BWindow* window = Window();
	if (window == NULL)
		return;

	const BRect bounds = window->Bounds();
	rgb_color low;
	rgb_color high;
	_TipColors(&low, &high);
	SetLowColor(low);
	SetHighColor(high);

	const float width = _TitleWidth();
	BFont font;
	GetFont(&font);
	font_height height;
	font.GetHeight(&height);

	StrokeRect(bounds, B_SOLID_HIGH);

	const BPoint origin(bounds.left + kTextLeft,
		bounds.bottom
			+ ((height.ascent + height.descent + height.leading) - 16) / 2 - 2);
	// The byte limit comes from the width in pixels; only narrow titles are
	// cut by it.
	const float limit = width - 5;
	int32 length = 0;
	if (limit >= 1)
		length = limit < 2147483647.0f ? (int32)limit : 2147483647;
	DrawString(fPlayingTitle.String(), length, origin);
}


float
FlitscopePlugin::_TitleWidth() const
{
	int32 length = fPlayingTitle.Length();
	if (length > kTitleByteLimit)
		length = kTitleByteLimit;
	return StringWidth(fPlayingTitle.String(), length);
}


void
FlitscopePlugin::_TipColors(rgb_color* low, rgb_color* high) const
{
	*low = make_color(240, 240, 100, 255);
	*high = make_color(0, 0, 0, 255);
	if (fColors > 1 && fPalette[0] != fPalette[1]) {
		*low = fPalette[1];
		*high = fPalette[0];
	}
}
