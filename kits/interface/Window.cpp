/*
 * Runs a window around one top view: lifecycle, message dispatch, updates, pulses, mouse and key
 * routing. Moves and resizes change state at once under the lock, then post messages that
 * DispatchMessage handles later on the window's thread. Updates walk the view tree from the top
 * view down, let the views draw into fBits, and end in _Flush, which hands the pixels and the
 * damaged area to the display. Show and Hide share a nesting count. Raw pointers to views are kept
 * for focus, mouse and menu bar, and _ViewDetached must clear them when a view goes.
 */
#include <Window.h>

#include <AppDefs.h>
#include <Clock.h>
#include <Display.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <View.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <unistd.h>

using BPrivate::Clock;
using BPrivate::Display;

// Carries "rect" and possibly "rect2" in window coordinates, and "full" when a resize may have
// marked views for complete repainting.
static const uint32 kUpdateWhat = '_UPD';

// Extents are inclusive, so a width of 99 covers 100 pixels. Fractions round first: 99.4 still
// gives 100, 99.5 gives 101. A negative extent such as -3 would give -2 and is returned as 0, so
// the result can serve as a buffer size.
static int32
pixel_count(float extent)
{
	int32 count = (int32)std::floor(extent + 0.5f) + 1;
	return count > 0 ? count : 0;
}


// The feel is preset to normal, so just the modal and floating cases override it; a type not
// listed becomes a titled window.
static void
look_and_feel_of(window_type type, window_look* look, window_feel* feel)
{
	*feel = B_NORMAL_WINDOW_FEEL;
	switch (type) {
		case B_MODAL_WINDOW:
			*look = B_MODAL_WINDOW_LOOK;
			*feel = B_MODAL_APP_WINDOW_FEEL;
			break;
		case B_DOCUMENT_WINDOW:
			*look = B_DOCUMENT_WINDOW_LOOK;
			break;
		case B_BORDERED_WINDOW:
			*look = B_BORDERED_WINDOW_LOOK;
			break;
		case B_FLOATING_WINDOW:
			*look = B_FLOATING_WINDOW_LOOK;
			*feel = B_FLOATING_APP_WINDOW_FEEL;
			break;
		default:
			*look = B_TITLED_WINDOW_LOOK;
			break;
	}
}


BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace)
	:
	BLooper(title, B_DISPLAY_PRIORITY)
{
	window_look look;
	window_feel feel;
	look_and_feel_of(type, &look, &feel);
	_Init(frame, title, look, feel, flags, workspace);
}


BWindow::BWindow(BRect frame, const char* title, window_look look,
	window_feel feel, uint32 flags, uint32 workspace)
	:
	BLooper(title, B_DISPLAY_PRIORITY)
{
	_Init(frame, title, look, feel, flags, workspace);
}


void
BWindow::_Init(BRect frame, const char* title, window_look look,
	window_feel feel, uint32 flags, uint32 workspace)
{
	fTitle = title != NULL ? title : "";
	// An inverted frame collapses to zero extent, which pixel_count still turns into one pixel.
	if (frame.right < frame.left)
		frame.right = frame.left;
	if (frame.bottom < frame.top)
		frame.bottom = frame.top;
	fFrame = frame;
	fLook = look;
	fFeel = feel;
	fFlags = flags;
	fMinWidth = fMinHeight = 0;
	fMaxWidth = fMaxHeight = 32768;
	fWorkspaces = workspace == B_CURRENT_WORKSPACE ? 1 : workspace;
	fPulseRate = 500000;
	// A new window counts as hidden once, so a single Show brings the level to 0.
	fShowLevel = 1;
	fHidden = false;
	fShown = false;
	fKeyMenuBar = NULL;
	fFocus = NULL;
	fBitsWidth = 0;
	fBitsHeight = 0;
	fPendingLines = NULL;
	fDamage = BPrivate::PixelRect::Empty();
	fPulseRegistered = false;
	fRegisteredRate = 0;
	fLeft = false;
	fMouseView = NULL;
	fLastMouseView = NULL;
	fMenuWindow = false;

	// The buffer fields and fPendingLines must be set by now, because _ResizeBits compares against
	// the old size and paints any pending lines. The top view then takes its frame from Bounds,
	// and the display hears of the window last, when its state is filled in.
	_ResizeBits(pixel_count(frame.Width()), pixel_count(frame.Height()));
	fTopView = new BView(Bounds(), "top view", B_FOLLOW_ALL, 0);
	fTopView->_Attach(this);
	Display::Default()._AddWindow(&fFace);
}


BWindow::~BWindow()
{
	// The clock and display let go of the window before its views disappear. The tree is detached
	// as a whole while still intact, and deleted after that.
	_LeaveDisplay();
	if (fTopView != NULL) {
		fTopView->_Detach();
		_DeleteTree(fTopView);
		fTopView = NULL;
	}
}


void
BWindow::_DeleteTree(BView* view)
{
	// Children go before their parents, each already detached.
	while (!view->fChildren.empty()) {
		// The child leaves the list before it is deleted, so the parent holds no pointer to a dead
		// view while the recursion runs.
		BView* child = view->fChildren.back();
		view->fChildren.pop_back();
		child->fParent = NULL;
		_DeleteTree(child);
	}
	delete view;
}


void
BWindow::_LeaveDisplay()
{
	if (fLeft)
		return;
	// Set before unregistering, and read by _UpdatePulse and _PostUpdate, which then neither
	// register a pulse nor post updates. Quit and the destructor both come here; the second call
	// returns above.
	fLeft = true;
	Clock::Default()._Unregister(this);
	fPulseRegistered = false;
	Display::Default()._RemoveWindow(&fFace);
}


void
BWindow::Quit()
{
	// One Hide may not be enough, as Show calls nest: from level -2 it takes three to reach 1.
	// Hide locks again inside this lock, so the lock has to nest. If locking fails, the window
	// still leaves the display and quits.
	if (Lock()) {
		while (!IsHidden())
			Hide();
		Unlock();
	}
	// Nothing may reach the views from the clock or the pointer once the
	// window is on its way out.
	_LeaveDisplay();
	BLooper::Quit();
}


bool
BWindow::QuitRequested()
{
	return true;
}


void
BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	// The display sees each message first. When it reports one as handled, dispatch ends here,
	// without the _MessageFinished below.
	if (Display::Default()._MessageHandled(&fFace, message))
		return;
	switch (message->what) {
		case B_PULSE:
		{
			// Answered however the views' Pulse ends, even by a throw: the
			// clock waits for every pulse.
			struct Answer {
				const BMessage* pulse;
				~Answer() { Clock::Default()._PulseHandled(pulse); }
			} answer{message};
			if (fTopView != NULL)
				_PulseView(fTopView);
			// Drawing done in Pulse has no update message behind it, so it is flushed here.
			// Waiting line arrays count as damage too.
			if (_IsDamaged())
				_Flush();
			break;
		}
		case kUpdateWhat:
		{
			BRect rect;
			bool full = false;
			message->FindBool("full", &full);
			// A resize that exposes nothing carries no rect. The invalid rect then stands for no
			// area, while "full" still makes _Update walk the tree for marked views.
			if (message->FindRect("rect", &rect) != B_OK)
				rect = BRect();
			_Update(rect, full);
			// The second strip passes false because the first pass has already dealt with the
			// views marked by the resize.
			if (message->FindRect("rect2", &rect) == B_OK)
				_Update(rect, false);
			break;
		}
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			_MouseMessage(message);
			break;
		case B_KEY_DOWN:
		case B_KEY_UP:
			_KeyMessage(message);
			break;
		case B_MOUSE_WHEEL_CHANGED:
		{
			// To the view under the pointer, or the window itself.
			BPoint where;
			BView* view = fTopView != NULL
					&& message->FindPoint("where", &where) == B_OK
				? fTopView->_ViewAt(where)
				: NULL;
			if (view != NULL && view != fTopView)
				view->MessageReceived(message);
			else
				MessageReceived(message);
			break;
		}
		case B_WINDOW_MOVED:
		{
			BPoint where;
			if (message->FindPoint("where", &where) == B_OK)
				FrameMoved(where);
			break;
		}
		case B_WINDOW_RESIZED:
		{
			float width;
			float height;
			if (message->FindFloat("width", &width) == B_OK
				&& message->FindFloat("height", &height) == B_OK)
				FrameResized(width, height);
			break;
		}
		default:
			BLooper::DispatchMessage(message, handler);
			break;
	}
	Display::Default()._MessageFinished();
}


void
BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}


void
BWindow::FrameMoved(BPoint newPosition)
{
}


void
BWindow::FrameResized(float newWidth, float newHeight)
{
}


// Lowers the level and acts on the change. If Hide came before the first Show, the level goes 1,
// 2, 1: the thread starts but fHidden is true and no update is posted. The next Show reaches 0 and
// takes the second branch, which reveals the window and repaints it.
void
BWindow::Show()
{
	if (!Lock())
		return;
	fShowLevel--;
	try {
		if (!fShown) {
			// The first Show runs the window, even one hidden more often.
			fShown = true;
			fHidden = fShowLevel > 0;
			Display::Default()._WindowChanged(&fFace);
			try {
				Run();
			} catch (...) {
				// A window without its thread would never answer the
				// display.
				fShown = false;
				// Undoes this call's count, so a later Show starts over as a first one and works
				// out fHidden afresh.
				fShowLevel++;
				Display::Default()._WindowChanged(&fFace);
				throw;
			}
			// Has to follow fShown being set, since _UpdatePulse registers nothing for a window
			// not yet shown.
			_UpdatePulse();
			if (!fHidden)
				_PostUpdate(Bounds(), false);
		} else if (fHidden && fShowLevel <= 0) {
			fHidden = false;
			Display::Default()._WindowChanged(&fFace);
			_PostUpdate(Bounds(), false);
		}
	} catch (...) {
		// Keeps the lock count balanced when the display or Run throws.
		Unlock();
		throw;
	}
	Unlock();
}


void
BWindow::Hide()
{
	if (!Lock())
		return;
	fShowLevel++;
	// Before the first Show just the count changes. Afterwards the display is told on the step
	// from visible to hidden, not on further nested calls.
	if (fShown && !fHidden && fShowLevel > 0) {
		fHidden = true;
		Display::Default()._WindowChanged(&fFace);
	}
	Unlock();
}


bool
BWindow::IsHidden() const
{
	// Answers from the count, not from fHidden: a window not yet shown is hidden by this test
	// although fHidden is still false.
	return fShowLevel > 0;
}


void
BWindow::AddChild(BView* child, BView* before)
{
	if (child == NULL || fTopView == NULL)
		return;
	fTopView->AddChild(child, before);
	// The first menu bar added directly to the window becomes the one searched for shortcuts.
	// Checking fWindow makes sure the top view really took the child; a bar nested inside another
	// view is not picked up here.
	if (fKeyMenuBar == NULL && child->fWindow == this) {
		if (BMenuBar* bar = dynamic_cast<BMenuBar*>(child))
			fKeyMenuBar = bar;
	}
}


bool
BWindow::RemoveChild(BView* child)
{
	return fTopView != NULL && fTopView->RemoveChild(child);
}


int32
BWindow::CountChildren() const
{
	return fTopView != NULL ? fTopView->CountChildren() : 0;
}


BView*
BWindow::ChildAt(int32 index) const
{
	return fTopView != NULL ? fTopView->ChildAt(index) : NULL;
}


BView*
BWindow::FindView(const char* name) const
{
	return fTopView != NULL ? fTopView->FindView(name) : NULL;
}


BView*
BWindow::CurrentFocus() const
{
	return fFocus;
}


BMenuBar*
BWindow::KeyMenuBar() const
{
	return fKeyMenuBar;
}


void
BWindow::SetKeyMenuBar(BMenuBar* bar)
{
	fKeyMenuBar = bar;
}


void
BWindow::SetPulseRate(bigtime_t rate)
{
	// Zero turns pulsing off, as _UpdatePulse asks for a rate above 0; negative rates are treated
	// the same.
	if (rate < 0)
		rate = 0;
	if (!Lock())
		return;
	fPulseRate = rate;
	_UpdatePulse();
	Unlock();
}


bigtime_t
BWindow::PulseRate() const
{
	return fPulseRate;
}


// Brings the clock's registration in line with the current state, and does nothing if they already
// agree. A changed rate registers again with the new value. It has to be called after a change to
// anything that "wanted" depends on.
void
BWindow::_UpdatePulse()
{
	bool wanted = fShown && !fLeft && fPulseRate > 0 && fTopView != NULL
		&& fTopView->_NeedsPulse();
	if (wanted && (!fPulseRegistered || fRegisteredRate != fPulseRate)) {
		Clock::Default()._Register(this, fPulseRate);
		fPulseRegistered = true;
		fRegisteredRate = fPulseRate;
	} else if (!wanted && fPulseRegistered) {
		Clock::Default()._Unregister(this);
		fPulseRegistered = false;
	}
}


void
BWindow::MoveTo(BPoint point)
{
	MoveTo(point.x, point.y);
}


void
BWindow::MoveTo(float x, float y)
{
	if (!Lock())
		return;
	if (x != fFrame.left || y != fFrame.top) {
		fFrame.OffsetTo(x, y);
		Display::Default()._WindowChanged(&fFace);
		// FrameMoved is not called here but later, when the window's thread handles this message.
		// No repaint is posted, since the buffer's pixels are relative to the window.
		if (fShown) {
			BMessage moved(B_WINDOW_MOVED);
			moved.AddPoint("where", fFrame.LeftTop());
			PostMessage(&moved);
		}
	}
	Unlock();
}


void
BWindow::MoveBy(float dx, float dy)
{
	// Held from reading the frame until MoveTo has changed it, so that two threads moving the
	// window at once both have their offset counted.
	if (!Lock())
		return;
	MoveTo(fFrame.left + dx, fFrame.top + dy);
	Unlock();
}


void
BWindow::ResizeTo(float width, float height)
{
	// Written as a negated test so that NaN also becomes 0.
	if (!(width >= 0))
		width = 0;
	if (!(height >= 0))
		height = 0;
	if (!Lock())
		return;
	// Gives a value inside the limits because SetSizeLimits keeps each maximum at or above its
	// minimum.
	width = std::min(std::max(width, fMinWidth), fMaxWidth);
	height = std::min(std::max(height, fMinHeight), fMaxHeight);
	BRect before = Bounds();
	if (width == before.Width() && height == before.Height()) {
		Unlock();
		return;
	}
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	// Needed even though _ResizeBits does the same, because that returns early when the pixel
	// count stays put: going from width 99 to 99.3 keeps 100 pixels but still changes the bounds.
	BView::_GeometryChanged();
	_ResizeBits(pixel_count(width), pixel_count(height));
	if (fTopView != NULL)
		fTopView->_ParentResized(width - before.Width(),
			height - before.Height());
	Display::Default()._WindowChanged(&fFace);

	if (fShown) {
		BRect after = Bounds();
		// Growing from 99 by 49 to 149 by 79 exposes (100, 0, 149, 79) as "rect" and (0, 50, 99,
		// 79) as "rect2". They meet without overlapping, so nothing is painted twice. If the
		// window grows only in height, the lower strip is "rect" itself.
		BMessage update(kUpdateWhat);
		update.AddBool("full", true);
		// The newly exposed strips: on the right, and below the old area.
		if (after.right > before.right)
			update.AddRect("rect",
				BRect(before.right + 1, 0, after.right, after.bottom));
		if (after.bottom > before.bottom) {
			update.AddRect(after.right > before.right ? "rect2" : "rect",
				BRect(0, before.bottom + 1, std::min(before.right, after.right),
					after.bottom));
		}
		PostMessage(&update);

		// Posted after the update, so the views are asked to repaint before FrameResized runs.
		BMessage resized(B_WINDOW_RESIZED);
		resized.AddFloat("width", width);
		resized.AddFloat("height", height);
		PostMessage(&resized);
	}
	Unlock();
}


void
BWindow::ResizeBy(float dx, float dy)
{
	if (!Lock())
		return;
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
	Unlock();
}


void
BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight,
	float maxHeight)
{
	// Negated tests again turn NaN into a usable limit. A maximum below its minimum is raised to
	// it, which the clamping in ResizeTo relies on.
	if (!(minWidth >= 0))
		minWidth = 0;
	if (!(minHeight >= 0))
		minHeight = 0;
	if (!(maxWidth >= minWidth))
		maxWidth = minWidth;
	if (!(maxHeight >= minHeight))
		maxHeight = minHeight;
	if (!Lock())
		return;
	fMinWidth = minWidth;
	fMaxWidth = maxWidth;
	fMinHeight = minHeight;
	fMaxHeight = maxHeight;
	Display::Default()._WindowChanged(&fFace);
	// A window outside its new limits is brought inside them.
	ResizeTo(fFrame.Width(), fFrame.Height());
	Unlock();
}


void
BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
	float* maxHeight) const
{
	if (minWidth != NULL)
		*minWidth = fMinWidth;
	if (maxWidth != NULL)
		*maxWidth = fMaxWidth;
	if (minHeight != NULL)
		*minHeight = fMinHeight;
	if (maxHeight != NULL)
		*maxHeight = fMaxHeight;
}


BRect
BWindow::Frame() const
{
	return fFrame;
}


BRect
BWindow::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}


const char*
BWindow::Title() const
{
	return fTitle.String();
}


void
BWindow::SetTitle(const char* title)
{
	BString wanted(title != NULL ? title : "");
	if (wanted == fTitle)
		return;
	fTitle = wanted;
	// The desktop shows it too, as task bars name the window by it.
	if (fShown)
		Display::Default()._WindowChanged(&fFace);
}


window_look
BWindow::Look() const
{
	return fLook;
}


window_feel
BWindow::Feel() const
{
	return fFeel;
}


uint32
BWindow::Flags() const
{
	return fFlags;
}


uint32
BWindow::Workspaces() const
{
	return fWorkspaces;
}


void
BWindow::SetWorkspaces(uint32 workspaces)
{
	fWorkspaces = workspaces == B_CURRENT_WORKSPACE ? 1 : workspaces;
}


void
BWindow::ConvertToScreen(BPoint* point) const
{
	if (point != NULL)
		*point += fFrame.LeftTop();
}


BPoint
BWindow::ConvertToScreen(BPoint point) const
{
	ConvertToScreen(&point);
	return point;
}


void
BWindow::ConvertFromScreen(BPoint* point) const
{
	if (point != NULL)
		*point -= fFrame.LeftTop();
}


BPoint
BWindow::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}


void
BWindow::UpdateIfNeeded()
{
	// Updates are messages handled in order on the window's thread; there
	// is no separate backlog to hurry.
}


bool
BWindow::IsActive() const
{
	// The list ends with the frontmost window, so active here means shown, not hidden and in front
	// of the others.
	std::vector<BWindow*> order = Display::Default().WindowsBackToFront();
	return fShown && !fHidden && !order.empty() && order.back() == this;
}


// Lets the inline _PaintPendingLines in the header work while BView is merely declared there.
void
BWindow::_PaintLinesOf(BView* view)
{
	view->_PaintPendingLines();
}


void
BWindow::_Flush()
{
	// Comes before the damage is read, because painting the waiting lines adds to it. If nothing
	// was drawn, the display gets an invalid rect as damage.
	_PaintPendingLines();
	BRect damage;
	if (_IsDamaged())
		damage.Set(fDamage.left, fDamage.top, fDamage.right, fDamage.bottom);
	fDamage = BPrivate::PixelRect::Empty();
	Display::Default()._WindowFlushed(&fFace, fBits.data(), fBitsWidth,
		fBitsHeight, damage);
}


void
BWindow::_ResizeBits(int32 width, int32 height)
{
	if (width == fBitsWidth && height == fBitsHeight)
		return;
	// The waiting lines were clipped to the old buffer's pixels, so they are painted there and
	// then copied along with the rest.
	_PaintPendingLines();
	// Pixels not covered by the old contents start as opaque white. Widening one factor first
	// keeps the product from overflowing 32 bits.
	std::vector<uint32> bits((size_t)width * height, 0xffffffffu);
	int32 keepWidth = std::min(width, fBitsWidth);
	int32 keepHeight = std::min(height, fBitsHeight);
	// Rows are copied one at a time since their starts shift with the width: going from 100 to 150
	// pixels wide, row 2 moves from index 200 to 300.
	for (int32 y = 0; y < keepHeight; y++) {
		std::copy(fBits.begin() + (size_t)y * fBitsWidth,
			fBits.begin() + (size_t)y * fBitsWidth + keepWidth,
			bits.begin() + (size_t)y * width);
	}
	// Pointers obtained earlier from _Bits() refer to the old buffer and are invalid once this
	// function returns.
	fBits.swap(bits);
	fBitsWidth = width;
	fBitsHeight = height;
	BView::_GeometryChanged();
	fDamage = BPrivate::PixelRect{0, 0, width - 1, height - 1};
}


void
BWindow::_PostUpdate(BRect windowRect, bool fullResizeUpdate)
{
	// Nothing is lost by dropping updates before the first Show, which posts one for the whole
	// bounds if the window becomes visible, as does a later Show that reveals it.
	if (!fShown || fLeft)
		return;
	BMessage update(kUpdateWhat);
	update.AddRect("rect", windowRect);
	update.AddBool("full", fullResizeUpdate);
	PostMessage(&update);
}


void
BWindow::_Update(BRect windowRect, bool fullResizeUpdate)
{
	if (fTopView == NULL)
		return;
	// Clipped when handled rather than when posted, as the window may have shrunk in between.
	BRect area = windowRect & Bounds();
	if (!area.IsValid() && !fullResizeUpdate)
		return;
	_UpdateView(fTopView, area, fullResizeUpdate);
	_Flush();
}


// Paints a view and then its children, in list order, so children end up over their parent and
// later siblings over earlier ones. A hidden or fully clipped view ends the walk for its whole
// subtree.
void
BWindow::_UpdateView(BView* view, BRect windowRect, bool fullResizeUpdate)
{
	if (view->fHidden)
		return;
	BRect visible = view->_VisibleRect();
	if (!visible.IsValid())
		return;
	// A view that kept its place and size shows only the newly exposed
	// strips; its pixels elsewhere are still right.
	bool whole = fullResizeUpdate && view->fResizeUpdate;
	// Not reached for views that returned above, so a view hidden during a resize keeps its mark
	// for a later full update.
	if (fullResizeUpdate)
		view->fResizeUpdate = false;
	BRect area = whole ? visible : (visible & windowRect);
	BRect childArea = windowRect;
	if (area.IsValid()) {
		// Until fInUpdate is cleared, drawing by this view is limited to this area, given in
		// window coordinates.
		view->fUpdateClip = area;
		view->fInUpdate = true;
		if (view->fViewColor != B_TRANSPARENT_COLOR)
			view->_FillPixels(area, view->fViewColor);
		if ((view->fFlags & B_WILL_DRAW) != 0) {
			// Draw expects the view's own coordinates: with the origin at (20, 30), the area (20,
			// 30, 59, 49) is passed as (0, 0, 39, 19).
			BPoint origin = view->_WindowOrigin();
			view->Draw(area.OffsetByCopy(-origin.x, -origin.y));
		}
		view->fInUpdate = false;
		// What this view painted over, its children must paint again.
		if (whole)
			childArea = windowRect | area;
	}
	for (size_t i = 0; i < view->fChildren.size(); i++)
		_UpdateView(view->fChildren[i], childArea, fullResizeUpdate);
}


void
BWindow::_LastUnlocking()
{
	if (!fPulseRegistered || fTopView == NULL)
		return;
	// Never on the main thread: serving the desktop, it tells windows what
	// happened with the backend's own locks held, which a pulse may want.
	// Asked once per thread, since windows are unlocked on every buffer and
	// two system calls each time cost more than the pulse check itself.
	static thread_local const bool sMainThread = gettid() == getpid();
	if (sMainThread)
		return;
	// A pulse taken here is run directly, with no message and no flush; what it draws stays
	// recorded as damage until the next _Flush.
	if (Clock::Default()._TakeDuePulse(this))
		_PulseView(fTopView);
}


void
BWindow::_PulseView(BView* view)
{
	// A hidden view silences its descendants as well, whatever their own flags say.
	if (view->fHidden)
		return;
	if ((view->fFlags & B_PULSE_NEEDED) != 0)
		view->Pulse();
	for (size_t i = 0; i < view->fChildren.size(); i++)
		_PulseView(view->fChildren[i]);
}


void
BWindow::_MouseMessage(BMessage* message)
{
	BPoint where;
	if (fTopView == NULL || message->FindPoint("where", &where) != B_OK)
		return;
	int32 buttons = 0;
	message->FindInt32("buttons", &buttons);

	switch (message->what) {
		case B_MOUSE_DOWN:
		{
			// The view that got the first press keeps receiving presses, moves and releases until
			// no button is held. Its points may therefore lie outside its bounds.
			BView* view = fMouseView != NULL ? fMouseView
											 : fTopView->_ViewAt(where);
			if (fMouseView == NULL)
				fMouseView = view;
			if (view != NULL)
				view->MouseDown(where - view->_WindowOrigin());
			break;
		}
		case B_MOUSE_UP:
		{
			BView* view = fMouseView != NULL ? fMouseView
											 : fTopView->_ViewAt(where);
			// With two buttons down, releasing one keeps the capture. The pointer is cleared
			// before MouseUp is called; the local copy still delivers the release.
			if (buttons == 0)
				fMouseView = NULL;
			if (view != NULL)
				view->MouseUp(where - view->_WindowOrigin());
			break;
		}
		case B_MOUSE_MOVED:
		{
			// While captured, a view hears inside or outside, not entered or exited.
			// fLastMouseView stays as it was, so the first move after the release sends the exit
			// and enter notices that are due.
			if (fMouseView != NULL) {
				BView* view = fMouseView;
				BView* under = fTopView->_ViewAt(where);
				view->MouseMoved(where - view->_WindowOrigin(),
					under == view ? B_INSIDE_VIEW : B_OUTSIDE_VIEW, NULL);
				break;
			}
			BView* view = fTopView->_ViewAt(where);
			BView* last = fLastMouseView;
			// Stored before the exit notice because that call may detach views. If it detaches the
			// new one, _ViewDetached clears this field, and the comparison below skips the stale
			// local pointer.
			fLastMouseView = view;
			if (last != view && last != NULL)
				last->MouseMoved(where - last->_WindowOrigin(), B_EXITED_VIEW,
					NULL);
			if (view != NULL && fLastMouseView == view) {
				view->MouseMoved(where - view->_WindowOrigin(),
					last != view ? B_ENTERED_VIEW : B_INSIDE_VIEW, NULL);
			}
			break;
		}
	}
}


void
BWindow::_KeyMessage(BMessage* message)
{
	int32 held = 0;
	message->FindInt32("modifiers", &held);
	// Done ahead of the shortcut and the key hooks, so the recorded modifiers belong to this key
	// when they run.
	BPrivate::_SetModifiers((uint32)held);
	// A key press used as a shortcut does not reach the focus view, but its release still does.
	if (message->what == B_KEY_DOWN && _HandleShortcut(message))
		return;
	const char* bytes;
	if (fFocus == NULL || message->FindString("bytes", &bytes) != B_OK)
		return;
	if (message->what == B_KEY_DOWN)
		fFocus->KeyDown(bytes, (int32)strlen(bytes));
	else
		fFocus->KeyUp(bytes, (int32)strlen(bytes));
}


// Searches depth first and returns the first match. A disabled menu hides everything below it, and
// an item with a submenu is searched through, not matched itself. Letters compare without case,
// while the four relevant modifiers must agree exactly: Command+Shift+S does not trigger an item
// set to Command+S, but Caps Lock makes no difference.
static BMenuItem*
find_shortcut(BMenu* menu, char key, uint32 held)
{
	if (menu == NULL || !menu->IsEnabled())
		return NULL;
	const uint32 kRelevant = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY
		| B_OPTION_KEY;
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (item->Submenu() != NULL) {
			if (BMenuItem* found = find_shortcut(item->Submenu(), key, held))
				return found;
			continue;
		}
		uint32 wanted;
		char shortcut = item->Shortcut(&wanted);
		if (shortcut != 0 && item->IsEnabled()
			&& tolower((unsigned char)shortcut) == tolower((unsigned char)key)
			&& (wanted & kRelevant) == (held & kRelevant))
			return item;
	}
	return NULL;
}


bool
BWindow::_HandleShortcut(BMessage* message)
{
	int32 held = 0;
	int32 raw = 0;
	message->FindInt32("modifiers", &held);
	// Without the Command key no search is made, so plain typing goes straight on to the focus
	// view.
	if ((held & B_COMMAND_KEY) == 0 || fKeyMenuBar == NULL
		|| message->FindInt32("raw_char", &raw) != B_OK)
		return false;
	BMenuItem* item = find_shortcut(fKeyMenuBar, (char)raw, (uint32)held);
	if (item == NULL)
		return false;
	item->Invoke();
	return true;
}


// Clears each of these pointers that refers to the view, so later mouse and key messages cannot
// reach it. Clearing fMouseView also ends a capture with the button still down; the next message
// looks up the view under the pointer instead.
void
BWindow::_ViewDetached(BView* view)
{
	if (fMouseView == view)
		fMouseView = NULL;
	if (fLastMouseView == view)
		fLastMouseView = NULL;
	if (fFocus == view)
		fFocus = NULL;
	if (fKeyMenuBar != NULL && static_cast<BView*>(fKeyMenuBar) == view)
		fKeyMenuBar = NULL;
}
