/*
 * Exercises the options object against a real Settings.XML in a temporary folder. StartUp picks a
 * resolution from the desktop, lets the file override it and then applies the limits; Save and
 * Reload carry the values to disk and back. A table covers the start-up choices, and separate
 * tests cover the round trip, comparison, a file that cannot be parsed and a write that fails.
 * Options are mostly held in local objects, with the folder handed to StartUp as text ending in a
 * slash.
 */
#include "powder/App/GameSettings.h"
#include "testkit/FileCallRecorder.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace
{

// One start-up: the desktop size and file text go in, and the remaining fields are the options
// expected afterwards.
struct TStartUpCase
{
    const char* name;
    std::uint32_t desktopWidth;
    std::uint32_t desktopHeight;
    // The file's text; null when there is no file.
    const char* file;
    std::uint32_t resX;
    std::uint32_t resY;
    std::uint32_t fullScreen;
    std::uint32_t musicVolume;
    std::uint32_t detail;
};

// A missing element and a missing attribute differ. Without a Sound element the music stays at 7,
// but a Sound element lacking MusicVolume gives 10; likewise a Graphics element without FullScreen
// gives 0 instead of 1. Sizes from the file are held between 640x400 and the desktop, so 320x200
// becomes 640x400 and 1920x1080 on a 1366x768 desktop becomes 1366x768. A volume of 50 is cut to
// 10, while text that is no number reads as 0.
const TStartUpCase kStartUpCases[] = {
    {"wide 16:10 desktop", 1920, 1200, nullptr, 1440, 900, 1, 7, 2},
    {"very wide desktop", 2560, 1440, nullptr, 1366, 768, 1, 7, 2},
    {"full HD desktop", 1920, 1080, nullptr, 1280, 720, 1, 7, 2},
    {"4:3 desktop", 1600, 1200, nullptr, 1280, 960, 1, 7, 2},
    {"small desktop taken as it is", 1280, 1024, nullptr, 1280, 1024, 1, 7, 2},
    {"a file larger than the desktop", 1366, 768,
     R"(<Settings><Graphics ResX="1920" ResY="1080"/></Settings>)", 1366, 768, 0, 7, 2},
    {"a tiny desktop", 800, 600, R"(<Settings><Graphics ResX="1024" ResY="768"/></Settings>)", 800, 600, 0, 7,
     2},
    {"a file below the smallest size", 2560, 1440,
     R"(<Settings><Graphics ResX="320" ResY="200"/></Settings>)", 640, 400, 0, 7, 2},
    {"no sound element keeps the first-run music", 1920, 1080, R"(<Settings><Game/></Settings>)", 1280, 720,
     1, 7, 2},
    {"a sound element without music", 1920, 1080, R"(<Settings><Sound SFXVolume="3"/></Settings>)", 1280, 720,
     1, 10, 2},
    {"an empty value takes the element default", 1920, 1080,
     R"(<Settings><Sound MusicVolume=""/></Settings>)", 1280, 720, 1, 10, 2},
    {"a music volume beyond the scale", 1920, 1080, R"(<Settings><Sound MusicVolume="50"/></Settings>)", 1280,
     720, 1, 10, 2},
    {"an unknown detail level", 1920, 1080, R"(<Settings><Graphics Detail="7"/></Settings>)", 1280, 720, 0, 7,
     2},
    {"names in any case", 1920, 1080,
     R"(<SETTINGS><graphics resx="1024" RESY="768" fullscreen="1" detail="1"/><SOUND musicvolume="4"/></SETTINGS>)",
     1024, 768, 1, 4, 1},
    {"text where a number belongs", 1920, 1080, R"(<Settings><Sound MusicVolume="loud"/></Settings>)", 1280,
     720, 1, 0, 2},
    {"no desktop known keeps the plain size", 0, 0, nullptr, 1280, 720, 1, 7, 2},
};

class SettingsFileTest : public ::testing::Test
{
protected:
    // gGameSettings is global to the test program, so it is put back to its defaults for whichever
    // test runs next.
    void TearDown() override { gGameSettings = CGameSettings{}; }

    String Folder() const { return String((folder.Path().string() + "/").c_str()); }
    std::filesystem::path FilePath() const { return folder.Path() / "Settings.XML"; }

    testkit::TempDir folder;
};

TEST_F(SettingsFileTest, StartUpTakesTheDesktopThenTheFileThenTheLimits)
{
    for (const TStartUpCase& c : kStartUpCases)
    {
        SCOPED_TRACE(c.name);
        // All rows share one folder. Without this, a row with no file would read the one left by
        // the row before it.
        std::filesystem::remove(FilePath());
        if (c.file)
            folder.WriteFile("Settings.XML", c.file);
        CGameSettings settings;
        settings.StartUp(c.desktopWidth, c.desktopHeight, Folder());
        EXPECT_EQ(c.resX, settings.ResX);
        EXPECT_EQ(c.resY, settings.ResY);
        EXPECT_EQ(c.fullScreen, settings.FullScreen);
        EXPECT_EQ(c.musicVolume, settings.MusicVolume);
        EXPECT_EQ(c.detail, settings.Detail);
        EXPECT_EQ(0u, settings.NonIntelProcessor);
    }
}

TEST_F(SettingsFileTest, WhatIsSavedLoadsBackTheSame)
{
    CGameSettings settings;
    settings.StartUp(1920, 1080, Folder());
    // The values differ from what StartUp chose for this desktop, such as 1280x720 and music 7, so
    // a field lost on the way shows up. A music volume of 0 must come back as 0 and not as a
    // default.
    settings.ResX = 1024;
    settings.ResY = 768;
    settings.FullScreen = 0;
    settings.Refresh = 0;
    settings.SFXVolume = 3;
    settings.MusicVolume = 0;
    settings.ColorBlind = 1;
    settings.Vibration = 0;
    settings.LastLBID = 24;
    settings.MouseSpeed = 1.5f;
    settings.VSYNC = 0;
    settings.Detail = 1;
    ASSERT_TRUE(settings.Save());
    const std::string text = testkit::ReadWholeFile(FilePath());
    EXPECT_NE(std::string::npos, text.find(R"(MouseSpeed="1.50")")) << text;
    EXPECT_NE(std::string::npos, text.find(R"(LastLBID="24")")) << text;
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the XML declaration.
    EXPECT_EQ(0u, text.rfind("<?xml", 0)) << text;

    CGameSettings loaded;
    loaded.StartUp(1920, 1080, Folder());
    EXPECT_TRUE(loaded.Equals(settings));
    // Checked on its own because Equals ignores LastLBID.
    EXPECT_EQ(24, loaded.LastLBID);
    // Changed in memory only, so that Reload has something to replace with the saved 1.50.
    loaded.MouseSpeed = 2.0f;
    EXPECT_TRUE(loaded.Reload());
    EXPECT_FLOAT_EQ(1.5f, loaded.MouseSpeed);
}

TEST_F(SettingsFileTest, EqualsComparesTheOptionsButNotTheLastBoard)
{
    const CGameSettings plain;
    CGameSettings other;
    other.LastLBID = 7;
    other.NonIntelProcessor = 1;
    EXPECT_TRUE(plain.Equals(other));
    other.MouseSpeed = 1.25f;
    EXPECT_FALSE(plain.Equals(other));
    // Starts again from the plain settings, leaving VSYNC as the only difference.
    other = plain;
    other.VSYNC = 1;
    EXPECT_FALSE(plain.Equals(other));
}

TEST_F(SettingsFileTest, ADamagedFileKeepsTheDefaultsAndIsKeptAside)
{
    // The text breaks off inside the Sound element. Its size and volume were already readable, yet
    // none of it may be applied: the size stays 1280 and the music 7.
    const std::string damaged = R"(<Settings><Graphics ResX="1024" ResY="768"/><Sound MusicVolume="2")";
    for (const std::string& text : {damaged, std::string("\xff\xfe\x00"), std::string(70000, ' ')})
    {
        folder.WriteFile("Settings.XML", text);
        CGameSettings settings;
        settings.StartUp(1920, 1080, Folder());
        EXPECT_EQ(1280u, settings.ResX);
        EXPECT_EQ(7u, settings.MusicVolume);
        // The file is moved to Settings.XML.bad with its bytes unchanged. The Save that follows
        // writes a new Settings.XML and must leave the kept copy alone.
        EXPECT_FALSE(std::filesystem::exists(FilePath()));
        EXPECT_EQ(text, testkit::ReadWholeFile(folder.Path() / "Settings.XML.bad"));
        ASSERT_TRUE(settings.Save());
        EXPECT_EQ(text, testkit::ReadWholeFile(folder.Path() / "Settings.XML.bad"));
        std::filesystem::remove(folder.Path() / "Settings.XML.bad");
    }
}

TEST_F(SettingsFileTest, AFailedWriteKeepsTheOldFile)
{
    CGameSettings settings;
    settings.StartUp(1920, 1080, Folder());
    ASSERT_TRUE(settings.Save());
    const std::string before = testkit::ReadWholeFile(FilePath());
    settings.MusicVolume = 1;
    {
        // The recorder lives only in this block, so the forced disk-full error covers the Save and
        // not the reads after it.
        testkit::FileCallRecorder recorder;
        recorder.FailCall(testkit::FileStep::Write, ENOSPC);
        EXPECT_FALSE(settings.Save());
    }
    EXPECT_EQ(before, testkit::ReadWholeFile(FilePath()));
    // Memory holds 1 after the failed Save, and Reload brings back the 7 that is still on disk.
    EXPECT_TRUE(settings.Reload());
    EXPECT_EQ(7u, settings.MusicVolume);
}

} // namespace
