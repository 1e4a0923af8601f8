#ifndef _WINDOW_H
#define _WINDOW_H

#include <InterfaceDefs.h>
#include "PixelRect.h"
#include <Looper.h>
#include <Rect.h>
#include <String.h>
#include <WindowDefs.h>
#include "WindowFace.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

class BMenuBar;
class BView;

namespace BPrivate {
class MenuWindow;
}	// namespace BPrivate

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

			BView*			CurrentFocus() const;
			BMenuBar*		KeyMenuBar() const;
			void			SetKeyMenuBar(BMenuBar* bar);

			void			SetPulseRate(bigtime_t rate);
			bigtime_t		PulseRate() const;

			void			MoveTo(BPoint point);
			void			MoveTo(float x, float y);
			void			MoveBy(float dx, float dy);
			void			ResizeTo(float width, float height);
			void			ResizeBy(float dx, float dy);
	// Sizes the window may take, from the program and from the user.
			void			SetSizeLimits(float minWidth, float maxWidth,
								float minHeight, float maxHeight);
			void			GetSizeLimits(float* minWidth, float* maxWidth,
								float* minHeight, float* maxHeight) const;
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
			uint32*			_Bits()
								{
									_PaintPendingLines();
									return fBits.data();
								}
			int32			_BytesPerRow() const { return fBitsWidth * 4; }
			int32			_BitsWidth() const { return fBitsWidth; }
			int32			_BitsHeight() const { return fBitsHeight; }
			// Hands the drawn pixels to the display.
			void			_Flush();
			BView*			_TopView() const { return fTopView; }
	// An open menu's window, which the application does not count.
			bool			_IsMenuWindow() const { return fMenuWindow; }

private:
	friend class BView;
	friend class BPrivate::MenuWindow;
	friend class BPrivate::WindowFace;

			void			_Init(BRect frame, const char* title,
								window_look look, window_feel feel,
								uint32 flags, uint32 workspace);
			void			_Update(BRect windowRect, bool fullResizeUpdate);
			void			_UpdateView(BView* view, BRect windowRect,
								bool fullResizeUpdate);
			void			_ResizeBits(int32 width, int32 height);
			void			_Damage(int32 left, int32 top, int32 right,
								int32 bottom)
							{
								fDamage.Include(BPrivate::PixelRect{left, top,
									right, bottom});
							}
			bool			_IsDamaged() const
								{
									return !fDamage.IsEmpty()
										|| fPendingLines != NULL;
								}
	// Line arrays wait in their view to be painted in one run; whatever
	// draws, reads the pixels or resizes them paints them first.
			void			_PaintPendingLines()
								{
									if (fPendingLines != NULL)
										_PaintLinesOf(fPendingLines);
								}
	static	void			_PaintLinesOf(BView* view);
			void			_PostUpdate(BRect windowRect, bool fullResizeUpdate);
			void			_PulseView(BView* view);
	// A pulse due about now runs here, on the unlocking thread (not the
	// main one), rather than wake the clock's: a view whose window another
	// thread draws into in time with the sound then asks for its pulse at
	// no cost.
	virtual	void			_LastUnlocking();
			void			_MouseMessage(BMessage* message);
			void			_KeyMessage(BMessage* message);
			// Invokes the key menu bar's item that has this shortcut.
			bool			_HandleShortcut(BMessage* message);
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
			float			fMinWidth;
			float			fMaxWidth;
			float			fMinHeight;
			float			fMaxHeight;
			uint32			fWorkspaces;
			bigtime_t		fPulseRate;
			// Show and Hide nest: shown while at or below 0.
			int32			fShowLevel;
			bool			fHidden;
			// Show has run the window's thread.
			bool			fShown;
			BView*			fTopView;
			BMenuBar*		fKeyMenuBar;
			BView*			fFocus;

			std::vector<uint32> fBits;
			BView*			fPendingLines;
			int32			fBitsWidth;
			int32			fBitsHeight;
			// What drew since the last flush, in pixels of fBits; the
			// painters grow it as they draw.
			BPrivate::PixelRect fDamage;
			bool			fPulseRegistered;
			// Gone from the clock and the display: nothing registers again.
			bool			fLeft;
			bigtime_t		fRegisteredRate;
			// The view that got the press while a button is held, and the
			// view last under the pointer.
			BView*			fMouseView;
			BView*			fLastMouseView;
			// Set by the menu window's constructor while the window may
			// already be listed.
			std::atomic<bool> fMenuWindow;
			// What the display knows of the window.
			BPrivate::WindowFace fFace{*this};
};

#endif
