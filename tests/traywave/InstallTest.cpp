/*
 * Checks how the add-on presents itself to its host and what it leaves behind when it goes. One
 * test loads the built library and reads the descriptor through the exported function; the others
 * drive the plug-in through the fixture. The parameterized test installs it with the window in
 * four different states, runs one buffer and removes it, comparing stderr and the menu bar's item
 * count around those steps.
 */
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Window.h>

#include <dlfcn.h>

#include "TraywaveFixture.h"


TEST(TraywaveDescriptor, OneVisualDescriptorAndItsTable)
{
	// RTLD_NOW resolves every function at load, so a missing symbol fails here with dlerror's text
	// and not at a later call.
	void* library = dlopen(TRAYWAVE_ADDON, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(library, nullptr) << dlerror();
	op_get_plugin_list list = (op_get_plugin_list)dlsym(library,
		"get_plugin_list");
	ASSERT_NE(list, nullptr);
	plugin_descriptor** plugs = list();
	// A repeated call has to hand out the same list, which ends with a null entry after its single
	// plug-in.
	EXPECT_EQ(list(), plugs);
	ASSERT_NE(plugs[0], nullptr);
	EXPECT_EQ(plugs[1], nullptr);

	plugin_descriptor* plugin = plugs[0];
	EXPECT_EQ(plugin->desc_magic, (uint32)PLUGIN_DESCRIPTOR_MAGIC);
	EXPECT_EQ(plugin->desc_version, (uint32)PLUGIN_DESCRIPTOR_VERSION);
	EXPECT_STREQ(plugin->id, "Traywave");
	EXPECT_STREQ(plugin->name, "Traywave");
	EXPECT_EQ(plugin->version, 1u);
	EXPECT_EQ(plugin->flags, (uint32)PLUGIN_IS_VISUAL);
	std::string about = plugin->aboutstring;
	EXPECT_EQ(about.substr(about.size() - 2), "\n\n");
	EXPECT_EQ(plugin->About, nullptr);
	EXPECT_EQ(plugin->Configure, nullptr);
	EXPECT_NE(plugin->Instantiate_Plugin, nullptr);
	EXPECT_NE(plugin->Destroy_Plugin, nullptr);

	// Comes last because the descriptor and its strings live in the library's memory.
	dlclose(library);
}


TEST_F(TraywaveTest, OpsTableAndFileChange)
{
	MakePaletteFolder();
	filter_plugin_ops* ops = Instantiate();
	ASSERT_NE(ops, nullptr);
	EXPECT_EQ(ops->ops_magic, (uint32)PLUGIN_VISUAL_MAGIC);
	EXPECT_EQ(ops->ops_version, (uint32)PLUGIN_VISUAL_VERSION);
	EXPECT_NE(ops->Filter, nullptr);
	EXPECT_NE(ops->FileChange, nullptr);
	EXPECT_EQ(ops->Configure, nullptr);
	EXPECT_EQ(ops->SetConfig, nullptr);
	EXPECT_EQ(ops->GetConfig, nullptr);
	EXPECT_EQ(ops->FilterFloat, nullptr);

	// Null names are accepted too, and neither call may ask for a spectrum or move the palette
	// mark.
	ops->FileChange(fData, "Song", "/music/song.wav");
	ops->FileChange(fData, NULL, NULL);
	EXPECT_EQ(fController.SpectrumRequests(), 0);
	EXPECT_EQ(MarkedLabel(), "Default");

	// A second instance shares the table and has its own menu.
	void* other = NULL;
	EXPECT_EQ(TraywaveDescriptor()->Instantiate_Plugin(&other, "x", "y", 7,
				  &fInfo),
		ops);
	ASSERT_NE(other, nullptr);
	EXPECT_NE(other, fData);
	TraywaveDescriptor()->Destroy_Plugin(NULL, other);
}


namespace {

// The values index kNames in operator<< below, so both must keep the same order.
enum Scenario {
	kNoWindow,
	kNoMenuBar,
	kWindowAfterInstall,
	kInstalled
};

struct Diagnostics {
	Scenario scenario;
	const char* addMessage;
	const char* removeMessage;
};

std::ostream&
operator<<(std::ostream& stream, const Diagnostics& entry)
{
	static const char* kNames[] = {"no window", "no menu bar",
		"window after install", "installed"};
	return stream << kNames[entry.scenario];
}


class DiagnosticsTest : public TraywaveTest,
						public testing::WithParamInterface<Diagnostics> {};

}	// namespace


TEST_P(DiagnosticsTest, WritesOnlyTheFixedLines)
{
	const Diagnostics& entry = GetParam();
	MakePaletteFolder();
	// The other two scenarios reach Instantiate() with no window opened here.
	if (entry.scenario == kNoMenuBar)
		OpenMainWindow(false);
	else if (entry.scenario == kInstalled)
		OpenMainWindow();

	testing::internal::CaptureStderr();
	filter_plugin_ops* ops = Instantiate();
	EXPECT_EQ(testing::internal::GetCapturedStderr(), entry.addMessage);
	ASSERT_NE(ops, nullptr);
	ASSERT_NE(fData, nullptr);

	// An item outside any menu asks for spectra and draws nothing.
	EXPECT_EQ(Filter(), B_OK);
	EXPECT_EQ(fController.SpectrumRequests(), 1);
	EXPECT_EQ(Item()->Menu() != NULL, entry.scenario == kInstalled);

	// Too late for the item to join this bar: Destroy() then finds nothing to take out, and the
	// count must stay as it was.
	if (entry.scenario == kWindowAfterInstall)
		OpenMainWindow();
	int32 barItems = 0;
	if (fBar != NULL) {
		fWindow->Lock();
		barItems = fBar->CountItems();
		fWindow->Unlock();
	}

	testing::internal::CaptureStderr();
	Destroy();
	EXPECT_EQ(testing::internal::GetCapturedStderr(), entry.removeMessage);
	// Settings are stored once in every scenario, even when the item cannot be removed.
	EXPECT_EQ(fController.StoreCount(), 1);
	if (fBar != NULL) {
		fWindow->Lock();
		// A bar of three items keeps two after kInstalled, and three otherwise.
		EXPECT_EQ(fBar->CountItems(),
			entry.scenario == kInstalled ? barItems - 1 : barItems);
		fWindow->Unlock();
	}
}


INSTANTIATE_TEST_SUITE_P(Install, DiagnosticsTest,
	testing::Values(Diagnostics{kNoWindow, "", ""},
		Diagnostics{kNoMenuBar, "", ""},
		Diagnostics{kWindowAfterInstall, "",
			"Traywave: cannot remove plugin from the menubar !!!\n"},
		Diagnostics{kInstalled, "", ""}));
