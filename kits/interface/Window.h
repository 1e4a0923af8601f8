#ifndef _WINDOW_H
#define _WINDOW_H

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>
#include <String.h>

#include <mutex>
#include <vector>

class BMenuBar;
class BView;

namespace BPrivate {
class Display;
}

// A window runs its own thread from Show(). Pulse, Draw, MessageReceived
// and mouse handling run there with the window's lock held.
class BWindow : public BLooper {
public:
							BWindow(BRect frame, const char* title,
								window_type type, uint32 flags,
								uint32 workspace = B_CURRENT_WORKSPACE);
							BWindow(BRect frame, const char* title,
								window_look look, window_feel feel,
								uint32 flags,
								uint32 workspace = B_CURRENT_WORKSPACE);
	virtual					~BWindow();

	virtual	void			Quit();
	virtual	bool			QuitRequested();
	virtual	void			DispatchMessage(BMessage* message, BHandler* handler);
	virtual	void			MessageReceived(BMessage* message);
	virtual	void			FrameMoved(BPoint newPosition);
	virtual	void			FrameResized(float newWidth, float newHeight);
	virtual	void			Show();
	virtual	void			Hide();
			bool			IsHidden() const;

			void			AddChild(BView* child, BView* before = NULL);
			bool			RemoveChild(BView* child);
			int32			CountChildren() const;
			BView*			ChildAt(int32 index) const;
			BView*			FindView(const char* name) const;

			BMenuBar*		KeyMenuBar() const;
			void			SetKeyMenuBar(BMenuBar* bar);

			void			SetPulseRate(bigtime_t rate);
			bigtime_t		PulseRate() const;

			void			MoveTo(BPoint point);
			void			MoveTo(float x, float y);
			void			MoveBy(float dx, float dy);
			void			ResizeTo(float width, float height);
			void			ResizeBy(float dx, float dy);
			BRect			Frame() const;
			BRect			Bounds() const;

			const char*		Title() const;
			void			SetTitle(const char* title);
			window_look		Look() const;
			window_feel		Feel() const;
			uint32			Flags() const;
			uint32			Workspaces() const;
			void			SetWorkspaces(uint32 workspaces);

			void			ConvertToScreen(BPoint* point) const;
			BPoint			ConvertToScreen(BPoint point) const;
			void			ConvertFromScreen(BPoint* point) const;
			BPoint			ConvertFromScreen(BPoint point) const;

			void			UpdateIfNeeded();
			bool			IsActive() const;

	// Layer's own: the pixels of the window, 0xAARRGGBB, row by row, as the
	// views drew them (valid under the window's lock).
			uint32*			_Bits() { return fBits.data(); }
			int32			_BytesPerRow() const { return fBitsWidth * 4; }
			int32			_BitsWidth() const { return fBitsWidth; }
			int32			_BitsHeight() const { return fBitsHeight; }
			// Hands the drawn pixels to the display.
			void			_Flush();
			BView*			_TopView() const { return fTopView; }

private:
	friend class BView;
	friend class BPrivate::Display;

			void			_Init(BRect frame, const char* title,
								window_look look, window_feel feel,
								uint32 flags, uint32 workspace);
			void			_Update(BRect windowRect, bool fullResizeUpdate);
			void			_UpdateView(BView* view, BRect windowRect,
								bool fullResizeUpdate);
			void			_ResizeBits(int32 width, int32 height);
			void			_PostUpdate(BRect windowRect, bool fullResizeUpdate);
			void			_PulseView(BView* view);
			void			_MouseMessage(BMessage* message);
			void			_UpdatePulse();
			void			_ViewDetached(BView* view);
			// Leaves the clock and the display; safe to call again.
			void			_LeaveDisplay();
			static	void	_DeleteTree(BView* view);

			BString			fTitle;
			BRect			fFrame;
			window_look		fLook;
			window_feel		fFeel;
			uint32			fFlags;
			uint32			fWorkspaces;
			bigtime_t		fPulseRate;
			bool			fHidden;
			bool			fShown;
			BView*			fTopView;
			BMenuBar*		fKeyMenuBar;

			std::vector<uint32> fBits;
			int32			fBitsWidth;
			int32			fBitsHeight;
			// Something drew since the last flush.
			bool			fDirty;
			bool			fPulseRegistered;
			// Gone from the clock and the display: nothing registers again.
			bool			fLeft;
			bigtime_t		fRegisteredRate;
			// The view that got the press while a button is held, and the
			// view last under the pointer.
			BView*			fMouseView;
			BView*			fLastMouseView;
};

#endif
