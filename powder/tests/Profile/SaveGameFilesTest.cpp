// "savegame.dat" in the cloud folder: generations, unchanged images, content of another shape,
// failed writes, what a crash at any step leaves, the sound settings a load applies, and a game
// without the online service.

#include "ProfileFixture.h"

#include "coreengine/Audio/EffectsVolume.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Diagnostics/DebugLogFile.h"
#include "coreengine/Diagnostics/MessageBoxManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameSettings.h"
#include "testkit/FileCallRecorder.h"

#include <cerrno>
#include <set>
#include <string>

namespace
{

class SaveGameFilesTest : public ProfileTest
{
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        Event(1, 1, 1);
        Event(1, 1, 2);
        Event(1, 2, 1);
        Load();
    }
    // Saves the profile with this total score.
    int SaveScore(std::uint32_t score)
    {
        Profile().TotalScore = score;
        return Profile().Save();
    }
    std::uint32_t LoadedScore()
    {
        Profile().TotalScore = 0xFFFFFFFFu;
        Profile().Load();
        return Profile().TotalScore;
    }
    static std::uint32_t ScoreOf(const std::string& bytes)
    {
        CUserInformation profile;
        return ReadBytes(bytes, profile) ? profile.TotalScore : 0xFFFFFFFFu;
    }
};

TEST_F(SaveGameFilesTest, SavesKeepThreeGenerationsAndAnUnchangedImageIsNotWritten)
{
    for (std::uint32_t score : {100u, 200u, 300u, 400u})
        ASSERT_EQ(1, SaveScore(score));
    auto files = CloudFiles();
    ASSERT_EQ((std::set<std::string>{"savegame.dat", "savegame.dat.1", "savegame.dat.2"}),
              [&]
              {
                  std::set<std::string> names;
                  for (const auto& [name, bytes] : files)
                      names.insert(name);
                  return names;
              }());
    EXPECT_EQ(400u, ScoreOf(files["savegame.dat"]));
    EXPECT_EQ(300u, ScoreOf(files["savegame.dat.1"]));
    EXPECT_EQ(200u, ScoreOf(files["savegame.dat.2"]));

    testkit::FileCallRecorder calls;
    ASSERT_EQ(1, SaveScore(400));
    EXPECT_TRUE(calls.Steps().empty()) << "nothing is written for an unchanged image";
    EXPECT_EQ(400u, LoadedScore());
}

// A damaged newest file is passed over when loading and replaced (not moved along) when saving: it
// never pushes a sound generation out.
TEST_F(SaveGameFilesTest, ADamagedGenerationNeverReplacesASoundOne)
{
    for (std::uint32_t score : {100u, 200u, 300u})
        ASSERT_EQ(1, SaveScore(score));
    auto files = CloudFiles();
    files["savegame.dat"][40] = static_cast<char>(files["savegame.dat"][40] ^ 1);
    testkit::WriteFolder(CloudFolder(), files);
    EXPECT_EQ(200u, LoadedScore());
    ASSERT_EQ(1, SaveScore(250));
    files = CloudFiles();
    EXPECT_EQ(250u, ScoreOf(files["savegame.dat"]));
    EXPECT_EQ(200u, ScoreOf(files["savegame.dat.1"]));
    EXPECT_EQ(100u, ScoreOf(files["savegame.dat.2"]));
}

// Content with a stage fewer than the saved progress: the save is kept aside whole, the profile is
// fresh, and no older generation is tried (they are of the same content).
TEST_F(SaveGameFilesTest, AnotherShapeKeepsTheFileAsideAndStartsFreshWithoutFallingBack)
{
    ASSERT_EQ(1, SaveScore(100));
    ASSERT_EQ(1, SaveScore(200));
    const std::string saved = CloudFiles()["savegame.dat"];
    std::filesystem::remove_all(folder.Path() / "Data/Worlds/W01_T/S02_S");
    Load();
    RestartDebugLogFile();
    EXPECT_EQ(0u, LoadedScore());
    EXPECT_EQ(saved, CloudFiles()["savegame.dat.rejected"]);
    EXPECT_EQ(1u, Profile().GetThemeRecord(0)->m_Stages.size()) << "the new content's shape";
    EXPECT_NE(std::string::npos,
              testkit::ReadWholeFile(folder.Path() / "debug.txt")
                  .find("*** WARNNING: Save-Game for user is incompatible, starting a fresh one"));
}

// A sync that fails, of the file or of its folder: Save says so, every generation stays as it was,
// and the player is told once.
TEST_F(SaveGameFilesTest, AFailedSyncFailsTheSaveAndLeavesEveryGenerationAsItWas)
{
    for (std::uint32_t score : {100u, 200u, 300u})
        ASSERT_EQ(1, SaveScore(score));
    const auto before = CloudFiles();
    for (const testkit::FileStep::Kind kind : {testkit::FileStep::SyncFile, testkit::FileStep::SyncFolder})
    {
        SCOPED_TRACE(testkit::FileStepName(kind));
        testkit::FileCallRecorder calls;
        calls.FailCall(kind, EIO);
        EXPECT_EQ(0, SaveScore(400));
        EXPECT_EQ(before, CloudFiles());
    }
    for (int i = 0; i < 3; ++i)
        GetMessageBoxMgr()->Update();
    ASSERT_EQ(1u, boxes.Shown().size()) << "the failure is shown once";
    EXPECT_EQ(L"Your progress could not be saved.", boxes.Shown()[0].text);
    EXPECT_EQ(300u, LoadedScore());
}

// A crash after any step of a save, whether the names the folder's last sync did not cover survive
// or not: the load finds the old profile or the new one, never anything else.
TEST_F(SaveGameFilesTest, ACrashAtAnyStepOfASaveLoadsTheOldOrTheNewProfile)
{
    for (std::uint32_t score : {100u, 200u})
        ASSERT_EQ(1, SaveScore(score));
    const auto before = CloudFiles();
    std::vector<testkit::FileStep> steps;
    {
        testkit::FileCallRecorder calls;
        ASSERT_EQ(1, SaveScore(300));
        steps = calls.Steps();
    }
    ASSERT_GT(steps.size(), 6u);
    for (const testkit::CrashNames names : {testkit::CrashNames::AsLastSynced, testkit::CrashNames::AsMade})
    {
        for (std::size_t count = 0; count <= steps.size(); ++count)
        {
            SCOPED_TRACE(std::to_string(count) + " steps");
            testkit::WriteFolder(CloudFolder(),
                                 testkit::FolderAfterCrash(before, steps, count, CloudFolder(), names));
            const std::uint32_t loaded = LoadedScore();
            EXPECT_TRUE(loaded == 200u || loaded == 300u) << loaded;
        }
    }
}

TEST_F(SaveGameFilesTest, ALoadAppliesTheSoundSettingsThenWalksTheProgress)
{
    CRecordingGameMenu menu;
    manager->m_pGameMenu = &menu;
    const CGameSettings saved = gGameSettings;
    gGameSettings.SFXVolume = 5;
    gGameSettings.MusicVolume = 3;
    Profile().Load();
    EXPECT_FLOAT_EQ(0.3f, GetEngineMusicVolume());
    EXPECT_FLOAT_EQ(0.5f, GetEngineEffectVolume());
    EXPECT_FLOAT_EQ(0.21f, gEffectsVolume);
    EXPECT_TRUE(Profile().HasUnlockEvent({1, -1, -1})) << "the progress walk opened the first stage";
    EXPECT_GE(menu.m_nRankBarRefreshes, 1);
    gGameSettings = saved;
    gEffectsVolume = kDefaultEffectsVolume;
    SetEngineVolumes(1.0f, 1.0f);
    manager->m_pGameMenu = nullptr;
}

TEST_F(SaveGameFilesTest, WithoutTheServiceNothingIsSavedAndTheProfileIsFresh)
{
    ASSERT_EQ(1, SaveScore(100));
    SteamShutdown();
    EXPECT_EQ(0, SaveScore(200));
    for (int i = 0; i < 3; ++i)
        GetMessageBoxMgr()->Update();
    EXPECT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(0u, LoadedScore());
    EXPECT_EQ(3,
              [&]
              {
                  int events = 0;
                  for (const auto& stage : Profile().GetThemeRecord(0)->m_Stages)
                      events += static_cast<int>(stage->m_Levels.size());
                  return events;
              }());
}

} // namespace
