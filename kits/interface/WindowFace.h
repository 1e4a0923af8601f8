#ifndef _KITS_WINDOW_FACE_H
#define _KITS_WINDOW_FACE_H

#include <DisplayWindow.h>

namespace BPrivate {

// The face a BWindow turns to the display: a member rather than a base, so
// that BWindow's own members stay as the platform has them.
class WindowFace final : public DisplayWindow {
public:
	explicit				WindowFace(BWindow& window) : fWindow(window) {}

	virtual	BWindow*		Window() const;
	virtual	BMessenger		Messenger() const;
	virtual	BRect			Frame() const;
	virtual	const char*		Title() const;
	virtual	window_look		Look() const;
	virtual	window_feel		Feel() const;
	virtual	uint32			Flags() const;
	virtual	void			GetSizeLimits(float limits[4]) const;
	virtual	bool			IsShown() const;
	virtual	bool			IsHidden() const;
	virtual	bool			IsMenuWindow() const;
	virtual	void			MovedByDesktop(float x, float y);
	virtual	void			ResizedByDesktop(float width, float height);

private:
			BWindow&		fWindow;
};

}	// namespace BPrivate

#endif
