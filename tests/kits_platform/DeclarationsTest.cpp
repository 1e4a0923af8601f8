// The kits' declarations as the platform has them: values, signatures and
// the shape of the plain records.

#include <AppDefs.h>
#include <CheckBox.h>
#include <Control.h>
#include <DataIO.h>
#include <Directory.h>
#include <Entry.h>
#include <FilePanel.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuItem.h>
#include <OS.h>
#include <Path.h>
#include <Rect.h>
#include <StorageDefs.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stddef.h>
#include <stdio.h>

#include <string>

#include <type_traits>
#include <utility>

// Each constant from the header that declares it on the platform.
TEST(KitDeclarations, ValuesAreThePlatforms)
{
	// Everything is widened to int64, so constants of different types fit one table and signs
	// show. Were B_FULL_UPDATE_ON_RESIZE a negative 32-bit value, it would widen to
	// 0xffffffff80000000 and not equal 0x80000000. A four-letter code packs its characters with
	// the first one highest: '_CNC' is 0x5f434e43.
	struct Value {
		const char* name;
		int64 actual;
		int64 expected;
	} values[] = {
		{"B_NO_REPLY", B_NO_REPLY, 'NONE'},
		{"B_REFS_RECEIVED", B_REFS_RECEIVED, 'RRCV'},
		{"B_CANCEL", B_CANCEL, '_CNC'},
		{"B_OPEN_PANEL (FilePanel.h)", B_OPEN_PANEL, 0},
		{"B_SAVE_PANEL (FilePanel.h)", B_SAVE_PANEL, 1},
		{"B_DEFAULT_BUTTON (FilePanel.h)", B_DEFAULT_BUTTON, 1},
		{"B_CONTROL_BACKGROUND_COLOR", B_CONTROL_BACKGROUND_COLOR, 13},
		{"B_CONTROL_TEXT_COLOR", B_CONTROL_TEXT_COLOR, 14},
		{"B_CONTROL_BORDER_COLOR", B_CONTROL_BORDER_COLOR, 15},
		{"B_CONTROL_HIGHLIGHT_COLOR", B_CONTROL_HIGHLIGHT_COLOR, 16},
		{"B_CONTROL_MARK_COLOR", B_CONTROL_MARK_COLOR, 27},
		{"B_PANEL_BACKGROUND_COLOR", B_PANEL_BACKGROUND_COLOR, 1},
		{"B_ANY_NODE", B_ANY_NODE, 0x07},
		{"B_CONTROL_OFF (Control.h)", B_CONTROL_OFF, 0},
		{"B_CONTROL_ON (Control.h)", B_CONTROL_ON, 1},
		{"B_ITEMS_IN_ROW (Menu.h)", B_ITEMS_IN_ROW, 0},
		{"B_ITEMS_IN_COLUMN (Menu.h)", B_ITEMS_IN_COLUMN, 1},
		{"B_FULL_UPDATE_ON_RESIZE (View.h)", B_FULL_UPDATE_ON_RESIZE,
			0x80000000LL},
		{"B_WILL_DRAW (View.h)", B_WILL_DRAW, 0x20000000},
		{"B_PULSE_NEEDED (View.h)", B_PULSE_NEEDED, 0x10000000},
		{"B_NAVIGABLE (View.h)", B_NAVIGABLE, 0x02000000},
		{"B_FOLLOW_LEFT (View.h)", B_FOLLOW_LEFT, 0x0202},
		{"B_FOLLOW_TOP (View.h)", B_FOLLOW_TOP, 0x1010},
		{"B_FOLLOW_ALL (View.h)", B_FOLLOW_ALL, 0x1234},
		{"B_NO_BORDER_WINDOW_LOOK (Window.h)", B_NO_BORDER_WINDOW_LOOK, 19},
		{"B_FLOATING_ALL_WINDOW_FEEL (Window.h)", B_FLOATING_ALL_WINDOW_FEEL,
			6},
		{"B_NOT_CLOSABLE (Window.h)", B_NOT_CLOSABLE, 0x20},
		{"B_NOT_ZOOMABLE (Window.h)", B_NOT_ZOOMABLE, 0x40},
		{"B_AVOID_FOCUS (Window.h)", B_AVOID_FOCUS, 0x2000},
		{"B_NOT_MINIMIZABLE (Window.h)", B_NOT_MINIMIZABLE, 0x4000},
		{"B_ALL_WORKSPACES (Window.h)", (int64)B_ALL_WORKSPACES, 0xffffffffLL},
	};
	for (const Value& value : values)
		EXPECT_EQ(value.actual, value.expected) << value.name;
}


// BRect: the plain forms change the rectangle and return nothing, the Self
// forms return it, the Copy forms a changed copy.
static_assert(
	std::is_void_v<decltype(std::declval<BRect&>().InsetBy(1.0f, 1.0f))>);
// decltype asks only for the type of the call, so no rectangle is made and declval needs no real
// object. The overloads with two floats and with a BPoint are separate functions and are asked one
// by one.
static_assert(
	std::is_void_v<decltype(std::declval<BRect&>().InsetBy(BPoint()))>);
static_assert(
	std::is_void_v<decltype(std::declval<BRect&>().OffsetBy(1.0f, 1.0f))>);
static_assert(
	std::is_void_v<decltype(std::declval<BRect&>().OffsetBy(BPoint()))>);
static_assert(
	std::is_void_v<decltype(std::declval<BRect&>().OffsetTo(1.0f, 1.0f))>);
static_assert(
	std::is_void_v<decltype(std::declval<BRect&>().OffsetTo(BPoint()))>);
// The reference matters: with a plain BRect returned, a chained call would change a copy and leave
// the original behind.
static_assert(
	std::is_same_v<decltype(std::declval<BRect&>().InsetBySelf(1.0f, 1.0f)),
		BRect&>);
static_assert(
	std::is_same_v<decltype(std::declval<BRect&>().OffsetBySelf(BPoint())),
		BRect&>);
static_assert(
	std::is_same_v<decltype(std::declval<BRect&>().OffsetToSelf(1.0f, 1.0f)),
		BRect&>);
// Asked of a const BRect, so these must be const members, and the result must be a value and not a
// reference.
static_assert(std::is_same_v<
	decltype(std::declval<const BRect&>().InsetByCopy(1.0f, 1.0f)), BRect>);
static_assert(std::is_same_v<
	decltype(std::declval<const BRect&>().OffsetByCopy(BPoint())), BRect>);
static_assert(std::is_same_v<
	decltype(std::declval<const BRect&>().OffsetToCopy(1.0f, 1.0f)), BRect>);

// Virtual where the platform lets a subclass step in: "override" would not
// build otherwise.
namespace {

// Compiling is the check. An override has to match the base in name, parameter types and
// constness, so a change from uint32 in SetFlags would stop the build too.
struct ViewOverrides : BView {
	ViewOverrides() : BView(BRect(), "probe", 0, 0) {}
	void SetFlags(uint32 flags) override { BView::SetFlags(flags); }
	void SetResizingMode(uint32 mode) override { BView::SetResizingMode(mode); }
	void Hide() override { BView::Hide(); }
	void Show() override { BView::Show(); }
};

struct HandlerOverrides : BHandler {
	void SetNextHandler(BHandler* handler) override
	{
		BHandler::SetNextHandler(handler);
	}
};

// Access is checked while the template is filled in, so a protected Layout makes the concept false
// and is no build error. Outside a template the same expression would simply fail to compile. The
// call in the braces is never run.
template <typename Menu>
concept PublicLayout = requires(Menu& menu)
{
	menu.Layout();
};
template <typename Item>
concept PublicInvoke = requires(Item& item)
{
	item.Invoke();
};

}	// namespace

static_assert(!PublicLayout<BMenu>, "BMenu::Layout is protected");
static_assert(!PublicInvoke<BMenuItem>, "BMenuItem::Invoke is protected");
// The counter-check: it shows that PublicInvoke can be true, so the failure for BMenuItem is about
// access and not about a mistake in the concept.
static_assert(PublicInvoke<BInvoker>);

static_assert(std::is_constructible_v<BPath, const BDirectory*>,
	"the leaf defaults to NULL");

// entry_ref holds its device, folder and name, nothing of the layer's own.
namespace {
// The same three types in the same order, so the compiler pads both records alike on whatever
// machine it builds for. A further field in entry_ref would change its size, and a virtual method
// would also move the offsets.
struct PlainRef {
	dev_t device;
	ino_t directory;
	char* name;
};
}	// namespace
static_assert(sizeof(entry_ref) == sizeof(PlainRef));
static_assert(offsetof(entry_ref, device) == offsetof(PlainRef, device));
static_assert(offsetof(entry_ref, directory) == offsetof(PlainRef, directory));
static_assert(offsetof(entry_ref, name) == offsetof(PlainRef, name));

// rgb_color stays a plain four-byte record.
static_assert(
	std::is_trivial_v<rgb_color> && std::is_standard_layout_v<rgb_color>);
// Trivial means it can be copied byte by byte; four bytes leave room for the four channels and no
// padding.
static_assert(sizeof(rgb_color) == 4);

// PositionStreams below makes a plain BDataIO, which an abstract class would not allow.
static_assert(!std::is_abstract_v<BDataIO>, "Read and Write are not pure");
static_assert(std::is_base_of_v<BPositionIO, BMemoryIO>);
static_assert(std::is_base_of_v<BPositionIO, BMallocIO>);
static_assert(std::is_base_of_v<BDataIO, BPositionIO>);


TEST(KitDeclarations, ColourHelpers)
{
	// Alpha starts at 4, so the 255 expected after set_to shows that leaving alpha out makes the
	// colour opaque and does not keep the old value.
	rgb_color color = {1, 2, 3, 4};
	EXPECT_EQ(&color.set_to(10, 20, 30), &color);
	EXPECT_EQ(color, make_color(10, 20, 30, 255));

	EXPECT_EQ(make_color(0, 0, 0).Brightness(), 0);
	EXPECT_EQ(make_color(255, 255, 255).Brightness(), 255);
	// Pure green and pure blue have the same plain average, 85, yet one is light and the other
	// dark: the channels have to be weighted.
	struct Case {
		rgb_color color;
		bool dark;
	} cases[] = {
		{make_color(0, 0, 0), true},
		{make_color(255, 255, 255), false},
		{make_color(0, 255, 0), false},
		{make_color(0, 0, 255), true},
		{make_color(240, 240, 100), false},
		{make_color(40, 40, 40), true},
	};
	for (const Case& c : cases) {
		// The channels are cast to int because a byte would be printed as a character.
		SCOPED_TRACE(testing::Message()
			<< (int)c.color.red << "," << (int)c.color.green << ","
			<< (int)c.color.blue);
		EXPECT_EQ(c.color.IsDark(), c.dark);
		EXPECT_EQ(c.color.IsLight(), !c.dark);
	}
}


// The kernel kit's calls are found by their C names.
TEST(KitDeclarations, KernelCallsHaveCLinkage)
{
	// dlsym looks for the exact symbol. With C++ linkage system_time would be exported under a
	// mangled name such as _Z11system_timev, and the plain name would not be found.
	for (const char* name : {"system_time", "find_thread", "snooze"})
		EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}


TEST(KitDeclarations, PositionStreams)
{
	BDataIO plain;
	char byte = 0;
	EXPECT_LT(plain.Read(&byte, 1), 0);
	EXPECT_LT(plain.Write(&byte, 1), 0);

	BMallocIO grown;
	EXPECT_EQ(grown.Write("abcdef", 6), 6);
	EXPECT_EQ(grown.Position(), 6);
	// Two back from the end of six bytes is 4; reading "ef" from there brings the position to 6
	// again.
	EXPECT_EQ(grown.Seek(-2, SEEK_END), 4);
	char two[2];
	EXPECT_EQ(grown.Read(two, 2), 2);
	EXPECT_EQ(std::string(two, 2), "ef");
	off_t size = 0;
	EXPECT_EQ(grown.GetSize(&size), B_OK);
	EXPECT_EQ(size, 6);
	EXPECT_EQ(grown.Position(), 6) << "GetSize leaves the position";

	char block[4] = {'w', 'x', 'y', 'z'};
	BMemoryIO writable(block, sizeof(block));
	// From offset 2 the block of four has room for two bytes: "QR" is written, "ST" is dropped,
	// and the count returned says so.
	EXPECT_EQ(writable.WriteAt(2, "QRST", 4), 2) << "never past the block";
	EXPECT_EQ(std::string(block, 4), "wxQR");
	// The cast picks the constructor for constant memory, which makes the stream read-only.
	// Without it the char array would match the writable one.
	BMemoryIO readOnly((const void*)block, sizeof(block));
	EXPECT_EQ(readOnly.Write("a", 1), B_NOT_ALLOWED);
	EXPECT_EQ(readOnly.Seek(1, SEEK_SET), 1);
	EXPECT_EQ(readOnly.Read(two, 2), 2);
	// The Q comes from the write through the other stream: both work on the block itself. The
	// position is now 3, so going back 5 would land at -2 and is refused.
	EXPECT_EQ(std::string(two, 2), "xQ");
	EXPECT_LT(readOnly.Seek(-5, SEEK_CUR), 0);
}
