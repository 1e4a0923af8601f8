/*
 * Talks to the X server over a private connection that threads share under fLock, to read the
 * pointer, raise windows and put pixels. CanPut has to accept a window before Put draws in it, and
 * Forget drops what was kept for it. Put only queues; Flush sends, and may add a pointer query
 * whose reply the next Read picks up. Loss of the server is handled for the whole process, in
 * statics under a lock of their own.
 */
#include "XConnection.h"

#include <AppDefs.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unistd.h>

// Last: Xlib's macros would clash with the kits' names.
#include <X11/Xlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <xcb/xproto.h>

namespace BPrivate {

namespace {

// Xlib has one I/O error handler per process, so the state behind it is global too, and guarded by
// this lock.
std::mutex sLossLock;
std::function<void()> sLost;
bool sLostCalled = false;
bool sHandlerInstalled = false;
XIOErrorHandler sXlibHandler = nullptr;
// Connections whose calls return failures after the loss.
std::set<::Display*> sSurviving;

// Stands in for Xlib's exit step, which would end the process. Doing nothing lets the failed call
// return to its caller.
void
survive_exit(::Display*, void*)
{
}


// Runs on whichever thread hit the broken connection. The state is copied under the lock and used
// after its release, so lost() may call back into this class. sLostCalled lets only the first
// thread report; with no callback set, the handler Xlib had before takes over.
int
server_lost(::Display* display)
{
	std::function<void()> lost;
	bool first = false;
	bool surviving;
	XIOErrorHandler xlib;
	{
		std::lock_guard<std::mutex> held(sLossLock);
		surviving = sSurviving.count(display) > 0;
		lost = sLost;
		xlib = sXlibHandler;
		if (lost) {
			first = !sLostCalled;
			sLostCalled = true;
		}
	}
	if (!lost)
		return xlib != nullptr ? xlib(display) : 0;
	if (first)
		lost();
	// Returning would let Xlib end the process before the run could.
	while (!surviving)
		pause();
	return 0;
}

}	// namespace

// The pointer question rides along with the flushes of a buffer's pictures
// that come shortly before the next question is due, while someone keeps
// asking at a steady rate: the server answers with the pictures in one
// wake-up, and the question finds the answer waiting instead of sleeping on
// a round trip. An answer older than kFreshAnswer is not used.
static const std::chrono::milliseconds kFreshAnswer(40);
// After this long without a Read, flushes stop carrying the question.
static const std::chrono::milliseconds kStillAsking(300);
// A question this old is asked again with the next flush.
static const std::chrono::milliseconds kRenewQuestion(5);

struct XConnection::Connection {
	::Display*	display = nullptr;
	::Window	root = 0;
	// The same connection as display, seen through XCB, which can send a query now and collect its
	// reply later.
	xcb_connection_t* xcb = nullptr;
	using Time = std::chrono::steady_clock::time_point;
	// While true, a reply is owed that has to be taken or discarded.
	bool		questionSent = false;
	xcb_query_pointer_cookie_t question = {};
	Time		questionSentAt;
	Time		lastAsked;
	// Between the last two questions: when the next one is likely.
	std::chrono::steady_clock::duration askedEvery{};
	// Per window that takes pixels: its visual, depth and drawing context.
	struct Target {
		Visual*	visual = nullptr;
		int		depth = 0;
		// Null also records that CanPut refused the window.
		GC		gc = nullptr;
		// Made again only when the picture's size changes.
		XImage	image = {};
	};
	std::map<unsigned long, Target> targets;
};

XConnection::XConnection()
	:
	fConnection(new Connection)
{
}


XConnection::~XConnection()
{
	if (fConnection->display == nullptr)
		return;
	{
		// The entry goes before the display is closed, because a later Display could get the same
		// address.
		std::lock_guard<std::mutex> held(sLossLock);
		sSurviving.erase(fConnection->display);
	}
	for (auto& entry : fConnection->targets) {
		if (entry.second.gc != nullptr)
			XFreeGC(fConnection->display, entry.second.gc);
	}
	XCloseDisplay(fConnection->display);
}


std::unique_ptr<XConnection>
XConnection::Open()
{
	::Display* display = XOpenDisplay(NULL);
	if (display == nullptr)
		return nullptr;
	SurviveLoss(display);
	std::unique_ptr<XConnection> pointer(new XConnection);
	pointer->fConnection->display = display;
	pointer->fConnection->root = DefaultRootWindow(display);
	pointer->fConnection->xcb = XGetXCBConnection(display);
	return pointer;
}


bool
XConnection::Read(BPoint* where, uint32* buttons)
{
	std::lock_guard<std::mutex> held(fLock);
	Connection& connection = *fConnection;
	const Connection::Time now = std::chrono::steady_clock::now();
	// The gap between the last two reads predicts the next: reads at 0 and 16 ms make 32 ms
	// likely.
	connection.askedEvery = now - connection.lastAsked;
	connection.lastAsked = now;
	int rootX;
	int rootY;
	unsigned int mask;
	if (!_TakeAnswer(now, &rootX, &rootY, &mask)) {
		::Window rootReturn;
		::Window child;
		int windowX;
		int windowY;
		if (!XQueryPointer(connection.display, connection.root, &rootReturn,
				&child, &rootX, &rootY, &windowX, &windowY, &mask))
			return false;
	}
	if (where != NULL)
		*where = BPoint(rootX, rootY);
	if (buttons != NULL) {
		uint32 result = 0;
		// X numbers the middle button 2 and the right one 3, hence the crossed order below.
		if ((mask & Button1Mask) != 0)
			result |= B_PRIMARY_MOUSE_BUTTON;
		if ((mask & Button3Mask) != 0)
			result |= B_SECONDARY_MOUSE_BUTTON;
		if ((mask & Button2Mask) != 0)
			result |= B_TERTIARY_MOUSE_BUTTON;
		*buttons = result;
	}
	return true;
}


// Needs fLock held. The pending question is used up whatever the outcome, so no reply is claimed
// twice; false makes Read ask the server itself.
bool
XConnection::_TakeAnswer(std::chrono::steady_clock::time_point now, int* rootX,
	int* rootY, unsigned int* mask)
{
	Connection& connection = *fConnection;
	if (!connection.questionSent)
		return false;
	connection.questionSent = false;
	if (now - connection.questionSentAt > kFreshAnswer) {
		// XCB would otherwise hold the unclaimed reply.
		xcb_discard_reply(connection.xcb, connection.question.sequence);
		return false;
	}
	xcb_generic_error_t* error = nullptr;
	// Waits only if the reply has not arrived yet. Reply and error are allocated by XCB and belong
	// to the caller.
	xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(connection.xcb,
		connection.question, &error);
	free(error);
	if (reply == nullptr)
		return false;
	*rootX = reply->root_x;
	*rootY = reply->root_y;
	*mask = reply->mask;
	free(reply);
	return true;
}


// Needs fLock held. With reads 100 ms apart, a flush 30 ms after the last read asks nothing, as 30
// + 40 is below 100, while one at 70 ms does.
void
XConnection::_AskAlong(std::chrono::steady_clock::time_point now)
{
	Connection& connection = *fConnection;
	if (connection.xcb == nullptr || now - connection.lastAsked > kStillAsking)
		return;
	// Only the flushes just before the next question is likely ask along:
	// an answer sent earlier would be stale by then.
	if (now + kFreshAnswer < connection.lastAsked + connection.askedEvery)
		return;
	// At most one question is outstanding: a recent one stands, an older one is replaced and its
	// reply thrown away.
	if (connection.questionSent) {
		if (now - connection.questionSentAt < kRenewQuestion)
			return;
		xcb_discard_reply(connection.xcb, connection.question.sequence);
	}
	connection.question = xcb_query_pointer(connection.xcb, connection.root);
	connection.questionSent = true;
	connection.questionSentAt = now;
}


void
XConnection::Raise(unsigned long window)
{
	std::lock_guard<std::mutex> held(fLock);
	XRaiseWindow(fConnection->display, (::Window)window);
	XFlush(fConnection->display);
}


std::string
XConnection::Resource(const char* name, const char* className)
{
	std::lock_guard<std::mutex> held(fLock);
	// The string belongs to the display and must not be freed.
	const char* resources = XResourceManagerString(fConnection->display);
	if (resources == NULL)
		return "";
	XrmInitialize();
	XrmDatabase database = XrmGetStringDatabase(resources);
	if (database == NULL)
		return "";
	std::string result;
	char* type = NULL;
	XrmValue value;
	// The value points into the database, so it is copied before that is destroyed. Its size
	// counts the terminating null, where strnlen stops.
	if (XrmGetResource(database, name, className, &type, &value)
		&& value.addr != NULL)
		result.assign(value.addr, strnlen(value.addr, value.size));
	XrmDestroyDatabase(database);
	return result;
}


// The first call for a window settles the answer, which stays in targets until Forget; later calls
// ask the server nothing.
bool
XConnection::CanPut(unsigned long window)
{
	std::lock_guard<std::mutex> held(fLock);
	::Display* display = fConnection->display;
	auto found = fConnection->targets.find(window);
	if (found != fConnection->targets.end())
		return found->second.gc != nullptr;
	// Entered before the checks, so that each early return below leaves a null gc behind as the
	// remembered refusal.
	Connection::Target& target = fConnection->targets[window];
	XWindowAttributes attributes;
	if (!XGetWindowAttributes(display, (::Window)window, &attributes))
		return false;
	Visual* visual = attributes.visual;
	if ((attributes.depth != 24 && attributes.depth != 32) || visual == nullptr
		|| visual->red_mask != 0xff0000 || visual->green_mask != 0xff00
		|| visual->blue_mask != 0xff || ImageByteOrder(display) != LSBFirst)
		return false;
	// Depth alone does not tell the storage size: a server may pack depth 24 into 3 bytes a pixel,
	// while Put lays out rows of 4-byte words.
	int count = 0;
	XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
	bool words = false;
	for (int i = 0; i < count; i++) {
		if (formats[i].depth == attributes.depth)
			words = formats[i].bits_per_pixel == 32;
	}
	if (formats != nullptr)
		XFree(formats);
	// The words are little-endian 0xAARRGGBB: the server's order only.
	const uint32 probe = 1;
	if (!words || *(const unsigned char*)&probe != 1)
		return false;
	target.visual = visual;
	target.depth = attributes.depth;
	target.gc = XCreateGC(display, (::Window)window, 0, nullptr);
	return target.gc != nullptr;
}


// Does nothing unless CanPut accepted the window. The rectangle has to lie inside the picture,
// since x and y are the offset in both source and window.
void
XConnection::Put(unsigned long window, const uint32* bits, int32 bitsWidth,
	int32 bitsHeight, int32 x, int32 y, int32 width, int32 height)
{
	std::lock_guard<std::mutex> held(fLock);
	auto found = fConnection->targets.find(window);
	if (found == fConnection->targets.end() || found->second.gc == nullptr
		|| width <= 0 || height <= 0)
		return;
	Connection::Target& target = found->second;
	XImage& image = target.image;
	// A new target has size 0, so its first picture always sets up the header; pictures of the
	// same size then reuse it.
	if (image.width != bitsWidth || image.height != bitsHeight) {
		image = XImage();
		image.width = bitsWidth;
		image.height = bitsHeight;
		image.format = ZPixmap;
		image.byte_order = LSBFirst;
		image.bitmap_unit = 32;
		image.bitmap_bit_order = LSBFirst;
		image.bitmap_pad = 32;
		image.depth = target.depth;
		image.bytes_per_line = bitsWidth * 4;
		image.bits_per_pixel = 32;
		image.red_mask = target.visual->red_mask;
		image.green_mask = target.visual->green_mask;
		image.blue_mask = target.visual->blue_mask;
		if (!XInitImage(&image)) {
			// Back to size 0, so the next Put tries the setup again.
			image = XImage();
			return;
		}
	}
	// Borrowed for this call only: XPutImage has copied the pixels out when it returns, so the
	// caller may then change or free them.
	image.data = (char*)bits;
	XPutImage(fConnection->display, (::Window)window, target.gc, &image, x, y,
		x, y, width, height);
}


void
XConnection::Flush()
{
	std::lock_guard<std::mutex> held(fLock);
	// Before XFlush, so that the question leaves together with the queued pictures.
	_AskAlong(std::chrono::steady_clock::now());
	XFlush(fConnection->display);
}


void
XConnection::Sync()
{
	// The lock is held for the whole round trip, so other threads' calls wait for it too.
	std::lock_guard<std::mutex> held(fLock);
	XSync(fConnection->display, False);
}


void
XConnection::Forget(unsigned long window)
{
	std::lock_guard<std::mutex> held(fLock);
	auto found = fConnection->targets.find(window);
	if (found == fConnection->targets.end())
		return;
	if (found->second.gc != nullptr)
		XFreeGC(fConnection->display, found->second.gc);
	// A later window given the same id must be checked afresh, not inherit this visual and depth.
	fConnection->targets.erase(found);
	// Nothing of ours may reach the server after the window is gone.
	XSync(fConnection->display, False);
}


int
XConnection::FileDescriptorOf(void* display)
{
	return display != nullptr ? ConnectionNumber((::Display*)display) : -1;
}


bool
XConnection::HasQueuedEvents(void* display)
{
	// QueuedAlready looks only at Xlib's own queue and neither reads the socket nor flushes.
	return display != nullptr
		&& XEventsQueued((::Display*)display, QueuedAlready) > 0;
}


void
XConnection::WhenServerLost(std::function<void()> lost)
{
	std::lock_guard<std::mutex> held(sLossLock);
	// Installing twice would save server_lost as the handler to fall back on, and it would then
	// call itself without end.
	if (!sHandlerInstalled) {
		sXlibHandler = XSetIOErrorHandler(server_lost);
		sHandlerInstalled = true;
	}
	sLost = std::move(lost);
	// A newly set callback gets its own single call, even if an earlier one has already run.
	sLostCalled = false;
}


void
XConnection::SurviveLoss(void* display)
{
	if (display == nullptr)
		return;
	// The exit handler is set per display, so each connection that is to outlive the loss has to
	// be registered here.
	XSetIOErrorExitHandler((::Display*)display, survive_exit, nullptr);
	std::lock_guard<std::mutex> held(sLossLock);
	sSurviving.insert((::Display*)display);
}

}	// namespace BPrivate
