/*
 * Checks how the sound bank finds its files and fills its effect and music slots. Tests write tone
 * files or a package into the rig's folder, load a slot by its table-style name, and read back the
 * number of variants. Tones of different lengths tell which file was actually taken. The later
 * tests cover music loops, loading without a sound system, and the startup load followed by the
 * load of the remaining effects.
 */
#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Audio/SoundSource.h"
#include "coreengine/FileIO/Packages.h"
#include "testkit/ZipBuilder.h"
#include "testkit/audio/SoundTestRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

class SoundBankTest : public ::testing::Test
{
protected:
    // TearDown runs before the fixture's members are destroyed, so a package opened from the rig's
    // folder is closed while the rig still exists.
    void TearDown() override { CloseGamePackages(); }

    // Each file a distinct tone, so variants can be told apart by their length.
    void WriteSounds(const std::vector<std::string>& names)
    {
        // Lengths grow by 0.05 s per file: the first lasts 0.05 s, the second 0.10 s.
        float seconds = 0.05f;
        for (const std::string& name : names)
        {
            rig.Write(name, testkit::ToneOgg(seconds, 440.0f));
            seconds += 0.05f;
        }
    }
    int Load(const char* name, int numbered)
    {
        CSoundBankFile& slot = rig.Bank().GetEffectSlot(1);
        // Slot 1 is used again for each case, so it is emptied first to keep the variants of one
        // load out of the next count.
        slot.Unload();
        return slot.Load(rig.Bank().GetSoundsFolder(), name, numbered, 0);
    }

    testkit::CSoundTestRig rig;
};

TEST_F(SoundBankTest, NumberedFilesFollowTheGamesRules)
{
    const struct
    {
        std::vector<std::string> files;
        const char* name;
        // How many variants the slot must hold after the load; 0 means that no file matched the
        // name.
        int variants;
    } cases[] = {
        {{"Data/Sounds/Voices/vfx_jump_1.ogg", "Data/Sounds/Voices/vfx_jump_2.ogg"},
         "Voices\\vfx_jump_.wav",
         2},
        // Without a 1 the numbering switches once to two digits.
        {{"Data/Sounds/Voices/vfx_jump_01.ogg", "Data/Sounds/Voices/vfx_jump_02.ogg"},
         "Voices\\vfx_jump_.wav",
         2},
        // The first missing number ends the list.
        {{"Data/Sounds/Voices/vfx_jump_1.ogg", "Data/Sounds/Voices/vfx_jump_3.ogg"},
         "Voices\\vfx_jump_.wav",
         1},
        // Once on one digits, two-digit names are not looked at.
        {{"Data/Sounds/Voices/vfx_jump_1.ogg", "Data/Sounds/Voices/vfx_jump_02.ogg"},
         "Voices\\vfx_jump_.wav",
         1},
        // Letter case and separators of the name do not matter on disk.
        {{"Data/Sounds/voices/VFX_Jump_1.OGG", "Data/Sounds/voices/vfx_JUMP_2.ogg"},
         "VOICES/vfx_jump_.wav",
         2},
        {{"Data/Sounds/Voices/other_1.ogg"}, "Voices\\vfx_jump_.wav", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.files.front());
        // Files left over from an earlier case would be found as well and change the count, so the
        // whole data folder is cleared.
        std::filesystem::remove_all(rig.Folder() / "Data");
        WriteSounds(c.files);
        EXPECT_EQ(c.variants, Load(c.name, 1));
    }
}

TEST_F(SoundBankTest, PlainFilesFallBackToTheirLastPathComponent)
{
    // The name is tried with its folder first and then as a bare file name in the sounds folder.
    // Other folders are not searched, so Elsewhere/Back.ogg does not satisfy Navigation/Back.wav.
    const struct
    {
        const char* file;
        const char* name;
        int variants;
    } cases[] = {
        {"Data/Sounds/Stunts/ingame_stunt_split.ogg", "Stunts\\ingame_stunt_split.wav", 1},
        // The folder is missing: the file is found directly in the sounds folder.
        {"Data/Sounds/ingame_stunt_split.ogg", "Stunts\\ingame_stunt_split.wav", 1},
        {"Data/Sounds/Back.ogg", "Navigation/Back.wav", 1},
        {"Data/Sounds/Elsewhere/Back.ogg", "Navigation/Back.wav", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::filesystem::remove_all(rig.Folder() / "Data");
        WriteSounds({c.file});
        EXPECT_EQ(c.variants, Load(c.name, 0));
    }
}

TEST_F(SoundBankTest, PackagesAreReadBeforeTheDiskAndMatchWithoutCase)
{
    ASSERT_TRUE(testkit::ZipBuilder()
                    .Folder("Data/")
                    .Folder("Data/Sounds/")
                    .Folder("Data/Sounds/Voices/")
                    .File("Data/Sounds/Voices/VFX_Smile_01.ogg", testkit::ToneOgg(0.1f, 300.0f))
                    .File("Data/Sounds/Voices/vfx_smile_02.ogg", testkit::ToneOgg(0.2f, 300.0f))
                    .File("Data/Sounds/Voices/vfx_smile_03.ogg", testkit::ToneOgg(0.3f, 300.0f))
                    .WriteTo(rig.Folder() / "Data.pak"));
    // The package has to be open before the slot loads, as its entries are looked up during the
    // load.
    ASSERT_EQ(1, OpenGameDataPackage("Data.pak"));
    // A disk file of the same name loses to the package's.
    rig.Write("Data/Sounds/Voices/vfx_smile_01.ogg", testkit::ToneOgg(1.0f, 300.0f));
    CSoundBankFile& slot = rig.Bank().GetEffectSlot(19);
    // The requested name has a backslash, lower case and no digits, yet it matches the mixed-case
    // entries numbered 01 to 03.
    ASSERT_EQ(3, slot.Load(rig.Bank().GetSoundsFolder(), "Voices\\vfx_smile_.wav", 1, 1));
    EXPECT_EQ(1, slot.IsNoRepeat());
    // The lengths show where each variant came from: index 0 must last 0.1 s as in the package,
    // not 1.0 s as on disk. They also prove that the order follows the numbers.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(0.1f * static_cast<float>(i + 1), slot.GetVariant(i)->m_fLengthSeconds, 0.002f);
}

TEST_F(SoundBankTest, AFileThatDoesNotDecodeStillTakesItsPlace)
{
    rig.Write("Data/Sounds/Bad_1.ogg", "OggS but not really");
    rig.Write("Data/Sounds/Bad_2.ogg", testkit::ToneOgg(0.1f, 300.0f));
    // A broken first file does not end the numbering, so Bad_2 is still found and keeps index 1.
    // Dropping the bad one would shift the later variants down.
    ASSERT_EQ(2, Load("Bad_.wav", 1));
    CSoundBankFile& slot = rig.Bank().GetEffectSlot(1);
    EXPECT_FALSE(slot.GetVariant(0)->HasSound());
    EXPECT_TRUE(slot.GetVariant(1)->HasSound());
    EXPECT_EQ(1, rig.LogCount("Bad_1.ogg is not a playable Ogg Vorbis sound"));
}

TEST_F(SoundBankTest, NothingLoadsWithoutASoundSystem)
{
    rig.Write("Data/Sounds/Title_Screen.ogg", testkit::ToneOgg(0.1f, 300.0f));
    // Only the sound system is taken away; the bank stays registered and the file is on disk, so
    // the missing system alone explains the empty result.
    SetSoundServices(nullptr, &rig.Bank());
    EXPECT_EQ(0, Load("Title_Screen.wav", 0));
    // No result is checked: the call only has to return without a sound system.
    rig.Bank().LoadMusicTrack(0);
    // The services are put back, and the same file now loads, which shows that the earlier failure
    // left nothing behind.
    SetSoundServices(&rig.System(), &rig.Bank());
    EXPECT_EQ(1, Load("Title_Screen.wav", 0));
}

TEST_F(SoundBankTest, MusicComesFromTheMusicFolderThenTheSoundsFolder)
{
    rig.Write("Data/Sounds/Shiny.ogg", testkit::ToneOgg(0.3f, 200.0f));
    // No music folder file exists yet, so the loop has to come from the sounds folder.
    rig.Bank().LoadMusicTrack(6);
    ASSERT_NE(nullptr, rig.Bank().GetSource(6));
    EXPECT_NEAR(0.3f, rig.Bank().GetSource(6)->m_fLengthSeconds, 0.002f);
    // The music folder wins, and a reload replaces the slot.
    rig.Write("Data/Music/shiny.OGG", testkit::ToneOgg(0.2f, 200.0f));
    // The slot already holds the 0.3 s version. Reading 0.2 s afterwards proves both that the
    // music folder is preferred and that a filled slot is loaded again, not skipped.
    rig.Bank().LoadMusicTrack(6);
    EXPECT_NEAR(0.2f, rig.Bank().GetSource(6)->m_fLengthSeconds, 0.002f);
    // The apostrophe is part of the name.
    rig.Write("Data/Music/Pumpin'.ogg", testkit::ToneOgg(0.1f, 200.0f));
    rig.Bank().LoadMusicTrack(7);
    EXPECT_NE(nullptr, rig.Bank().GetSource(7));
    // A missing loop leaves its slot as it was.
    rig.Bank().LoadMusicTrack(8);
    EXPECT_EQ(nullptr, rig.Bank().GetSource(8));
    rig.Bank().UnloadMusicTrack(6);
    EXPECT_EQ(nullptr, rig.Bank().GetSource(6));
}

TEST_F(SoundBankTest, LoopNumbersOutsideTheTableDoNothing)
{
    // Loop 0 has a real file, so a bad number wrongly mapped to the first loop would show up as a
    // loaded source.
    rig.Write("Data/Music/Adventures_in_wonderland_A.ogg", testkit::ToneOgg(0.1f, 200.0f));
    for (int loop : {13, -1, 1000})
    {
        rig.Bank().LoadMusicTrack(loop);
        // The job takes only the loop number and no bank, so it must reject the same bad values on
        // its own path.
        LoadMusicTrackJob(loop);
        rig.Bank().UnloadMusicTrack(loop);
        EXPECT_EQ(nullptr, rig.Bank().GetSource(loop));
    }
    for (int loop = 0; loop < kMusicLoopCount; ++loop)
        EXPECT_EQ(nullptr, rig.Bank().GetSource(loop)) << loop;
    // The counterpart to the loop above: with a valid number the job does fill the bank, so the
    // nulls before it were not caused by a job that never loads.
    LoadMusicTrackJob(0);
    EXPECT_NE(nullptr, rig.Bank().GetSource(0));
}

TEST_F(SoundBankTest, StartupSoundsThenTheRestFillEverySlotOnce)
{
    // One file per named slot, two variants for numbered ones; numbered startup names are never used.
    const std::string tone = testkit::ToneOgg(0.01f, 500.0f);
    for (int slot = 0; slot < kEffectSlotCount; ++slot)
    {
        const TSoundTableRow& row = GetSoundTableRow(slot);
        if (!row.pszName)
            continue;
        std::string path = std::string("Data/Sounds/") + row.pszName;
        // Removes the four-character extension, so that a number or just .ogg can be added to the
        // bare name.
        path.resize(path.size() - 4);
        std::replace(path.begin(), path.end(), '\\', '/');
        for (const char* suffix :
             row.bNumbered ? std::vector<const char*>{"1.ogg", "2.ogg"} : std::vector<const char*>{".ogg"})
            rig.Write(path + suffix, tone);
    }
    rig.Write("Data/Music/Adventures_in_wonderland_A.ogg", testkit::ToneOgg(0.1f, 200.0f));
    CSoundBank& bank = rig.Bank();
    bank.LoadStartupSounds();
    // The startup load also brings in music loop 0, besides the startup effects.
    EXPECT_NE(nullptr, bank.GetSource(0));
    for (int slot = 0; slot < kEffectSlotCount; ++slot)
        EXPECT_EQ(IsStartupSoundSlot(slot) ? 1 : 0, bank.GetEffectSlot(slot).GetVariantCount()) << slot;
    // Startup slots already hold their sound here. The counts below must still be 1 for plain
    // names, so the second load may not add another variant to them.
    bank.LoadSoundEffects();
    for (int slot = 0; slot < kEffectSlotCount; ++slot)
    {
        const TSoundTableRow& row = GetSoundTableRow(slot);
        // Slots without a name stay empty, numbered names find both files, and plain names find
        // one.
        const int expected = !row.pszName ? 0 : (row.bNumbered ? 2 : 1);
        EXPECT_EQ(expected, bank.GetEffectSlot(slot).GetVariantCount()) << slot;
        EXPECT_EQ(row.bNoRepeat, bank.GetEffectSlot(slot).IsNoRepeat()) << slot;
    }
    // Unloading everything covers effects and music alike; slot 20 and loop 0 stand for the two
    // kinds.
    bank.UnloadAll();
    EXPECT_EQ(0, bank.GetEffectSlot(20).GetVariantCount());
    EXPECT_EQ(nullptr, bank.GetSource(0));
}

} // namespace
