// Whether the player starts in the tray, kept with the player's other
// settings, as a run from before kept it and as two holders of the file
// change it in one run.

#include "delivery/PreferenceStore.h"
#include "player/PlayerSettings.h"
#include "player/TraySetting.h"
#include "ReadFile.h"

#include <Message.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class TraySettingTest : public testing::Test {
protected:
	void SetUp() override
	{
		char folder[] = "/tmp/orphix-traysetting-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		fFolder = folder;
		fSettings = fFolder + "/player.settings";
	}

	void TearDown() override
	{
		system(("rm -rf '" + fFolder + "'").c_str());
	}

	void Write(const std::string& text)
	{
		std::ofstream(fSettings) << text;
	}

	std::string fFolder;
	std::string fSettings;
};

}	// namespace


TEST_F(TraySettingTest, WhatAnOlderRunKeptIsTakenOverOnceAndNotWrittenAgain)
{
	std::string old = fFolder + "/orphix-tray.msg";
	{
		PreferenceStore store(fFolder);
		BMessage message;
		message.AddBool("StartInTray", true);
		ASSERT_EQ(store.Store("orphix-tray", &message), B_OK);
	}
	std::string oldBytes = ReadFile(old);
	ASSERT_FALSE(oldBytes.empty());
	Write("volume = 0.5\n");

	EXPECT_TRUE(TraySetting(fFolder).StartInTray());
	EXPECT_EQ(ReadFile(fSettings), "start-in-tray = yes\nvolume = 0.5\n");

	// From now on the player's settings say it; the old file stays as it
	// was, no longer read.
	TraySetting setting(fFolder);
	EXPECT_TRUE(setting.SetStartInTray(false));
	EXPECT_FALSE(TraySetting(fFolder).StartInTray());
	EXPECT_EQ(ReadFile(fSettings), "start-in-tray = no\nvolume = 0.5\n");
	EXPECT_EQ(ReadFile(old), oldBytes);
}


TEST_F(TraySettingTest, TwoHoldersOfTheFileKeepEachOthersChanges)
{
	Write("colour = blue\nvolume = 0.5\n");
	PlayerSettings player(fFolder);
	player.Load();
	TraySetting tray(fFolder);
	EXPECT_FALSE(tray.StartInTray());

	EXPECT_TRUE(tray.SetStartInTray(true));
	player.SetNumber("volume", 0.25);
	EXPECT_TRUE(player.Save());
	EXPECT_EQ(ReadFile(fSettings),
		"colour = blue\nstart-in-tray = yes\nvolume = 0.25\n");
	EXPECT_TRUE(TraySetting(fFolder).StartInTray());
}
