// What the host reads from the add-on before any instance exists.

#include <gtest/gtest.h>

#include <string.h>

#include <pluginproto.h>


TEST(FlitscopeContract, OneDescriptorAndTheCallbackTable)
{
	plugin_descriptor** list = get_plugin_list();
	ASSERT_NE(list, nullptr);
	// A second call must hand back the same list, not a new one.
	EXPECT_EQ(get_plugin_list(), list);
	ASSERT_NE(list[0], nullptr);
	// The null entry ends the list, so there is exactly one descriptor.
	EXPECT_EQ(list[1], nullptr);

	const plugin_descriptor& d = *list[0];
	EXPECT_EQ(d.desc_magic, 0x64657363u);
	EXPECT_EQ(d.desc_version, 3u);
	EXPECT_STREQ(d.id, "Flitscope");
	EXPECT_STREQ(d.name, "Flitscope");
	EXPECT_EQ(d.version, 1u);
	EXPECT_EQ(d.flags, (uint32)PLUGIN_IS_VISUAL);
	const size_t length = strlen(d.aboutstring);
	// Some text must precede the two newlines; this also keeps length - 2 from wrapping below
	// zero.
	ASSERT_GT(length, 2u);
	EXPECT_STREQ(d.aboutstring + length - 2, "\n\n");
	EXPECT_EQ(d.About, nullptr);
	EXPECT_EQ(d.Configure, nullptr);
	EXPECT_NE(d.Instantiate_Plugin, nullptr);
	EXPECT_NE(d.Destroy_Plugin, nullptr);
}
