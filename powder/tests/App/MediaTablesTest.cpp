/*
 * Checks what the manager hands out by index: clip players, icons and music loops, along with the
 * recorder of a game clip and the test for a free menu. The clip test writes small video files,
 * fills the tables from them and then asks for entries, some of which have no file. The other
 * tests skip the loader and set the manager's fields directly. Music requests end in a recording
 * audio service, whose lists of tracks and kinds show what the manager asked for.
 */
#include "ContentFixture.h"

#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/Templates/MemoryStream.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "testkit/VideoTestClips.h"

#include <string>

namespace
{

class MediaTablesTest : public ContentTest
{
protected:
    // Splits the path so that the folder part joins the video folder: "Titles/0.zvd" becomes the
    // clip 0.zvd in Data/GUI/Video/Titles. Call it before LoadTables, since the tables are filled
    // from the clips found then.
    void Clip(const std::string& relative) const
    {
        video_test::TClipSpec layout;
        layout.width = 32;
        layout.height = 16;
        layout.frames = 3;
        const std::filesystem::path path = folder.Path() / "Data/GUI/Video" / relative;
        video_test::WriteClip(path.parent_path(), path.filename().string(), layout);
    }
    // The in-game tables filled from the clips written, as the loader fills them.
    void LoadTables()
    {
        manager->LoadControlAssets();
        manager->LoadInGameAssets();
    }
    // Copies the name into a string, so cueing the same player again does not alter a result
    // already taken. A null player becomes "(none)", which fails a comparison with its name shown
    // instead of crashing the test.
    static std::string NameOf(CVideoWrapper* video)
    {
        return video ? video->GetFileName().c_str() : "(none)";
    }
};

TEST_F(MediaTablesTest, CuesPointTheirSharedPlayerAtTheEntryAndEmptyEntriesGiveNull)
{
    for (const char* clip :
         {"LevelComplete/1Star_en.zvd", "LevelComplete/Training_Completed.zvd", "Unlocks/Stage_Unlocked.zvd",
          "Unlocks/Popular_Up.zvd", "Titles/GetReady_en.zvd", "Titles/FinalRound_en.zvd", "Titles/0.zvd",
          "Titles/3.zvd", "Combos/Combo_X3_en.zvd"})
        Clip(clip);
    LoadTables();
    // 0, 12 and -1 give null while 1 and 11 find their clips. 5 lies between those two, but its
    // file was not written.
    EXPECT_EQ(nullptr, manager->GetUnlockVideo(0));
    EXPECT_EQ(nullptr, manager->GetUnlockVideo(12));
    EXPECT_EQ(nullptr, manager->GetUnlockVideo(-1));
    EXPECT_EQ(nullptr, manager->GetUnlockVideo(5)) << "no clip";
    EXPECT_EQ("Unlocks/Popular_Up.zvd", NameOf(manager->GetUnlockVideo(11)));
    // Entry 1 is asked for after entry 11 and comes back in the one unlock player, so the name has
    // to be read before the next cue points the player elsewhere.
    CVideoWrapper* unlock = manager->GetUnlockVideo(1);
    EXPECT_EQ("Unlocks/Stage_Unlocked.zvd", NameOf(unlock));
    EXPECT_EQ(manager->m_pUnlockPlayer, unlock);
    EXPECT_EQ("LevelComplete/Training_Completed.zvd", NameOf(manager->GetLevelCompleteVideo(7)));
    EXPECT_EQ("LevelComplete/1Star_en.zvd", NameOf(manager->GetLevelCompleteVideo(0)));
    EXPECT_EQ("Titles/GetReady_en.zvd", NameOf(manager->CueGetReadyTitle()));
    EXPECT_EQ(manager->m_apTitleClipPlayers[0], manager->CueFinalRoundTitle());
    EXPECT_EQ(nullptr, manager->CueTryAgainTitle()) << "no clip";
    EXPECT_EQ("Titles/3.zvd", NameOf(manager->CueDigitTitleA(3)));
    EXPECT_EQ("Titles/0.zvd", NameOf(manager->CueDigitTitleB(0)));
    EXPECT_EQ(nullptr, manager->CueDigitTitleB(40));
    // The combo lookup also points the clip video at its entry, so the file name is read from
    // GetClipVideo after the call.
    EXPECT_NE(nullptr, manager->GetComboClip(3));
    EXPECT_EQ("Combos/Combo_X3_en.zvd", NameOf(manager->GetClipVideo()));
    EXPECT_EQ(nullptr, manager->GetComboClip(26));
    EXPECT_EQ(nullptr, manager->GetComboClip(100));
    EXPECT_EQ(nullptr, manager->GetStuntCountClip(2));
    EXPECT_EQ(nullptr, manager->NextFloatingStuntVideo(1));
}

TEST_F(MediaTablesTest, IconsByIndexGiveNullOutsideTheTableAndForEmptyEntries)
{
    // Nineteen entries make 18 the last valid index, so 19 and -1 test both edges and 10 tests a
    // hole inside the table. The handles are made with kLoadNever because only their addresses are
    // compared.
    manager->m_aFloatingStuntIcons.Resize(19);
    for (int i = 0; i < 19; ++i)
        manager->m_aFloatingStuntIcons[i] =
            i == 10 ? nullptr : new CTextureHandle("Icon", nullptr, CTextureHandle::kLoadNever);
    EXPECT_EQ(nullptr, manager->GetStuntIcon(10));
    EXPECT_EQ(nullptr, manager->GetStuntIcon(19));
    EXPECT_EQ(nullptr, manager->GetStuntIcon(-1));
    EXPECT_EQ(manager->m_aFloatingStuntIcons[16], manager->GetStuntIcon(16));
    EXPECT_EQ(manager->GetStuntIcon(3), manager->GetHUDStuntIcon(3));
    EXPECT_EQ(nullptr, manager->GetControlIcon(0)) << "no control icons loaded";
    EXPECT_EQ(nullptr, manager->GetControlIcon(26));
}

TEST_F(MediaTablesTest, LevelMusicTakesTheTempoOfTheLoopItChooses)
{
    // With -1 the manager takes the track the audio service names next, here 4. Its tempo of 141
    // beats a minute gives 141 / 60 = 2.35 beats a second.
    services.audio.m_nNextTrack = 4;
    manager->PlayLevelMusic(-1);
    EXPECT_EQ(141.0f, manager->m_fMusicTempo);
    EXPECT_EQ(30.0f, manager->m_fMusicBeatOffset);
    EXPECT_NEAR(2.35f, manager->m_fMusicBeatsPerSecond, 1e-5f);
    EXPECT_EQ(std::vector<int>{1}, services.audio.m_TrackKinds);
    EXPECT_EQ(std::vector<int>{4}, services.audio.m_LevelTracks);

    manager->PlayLevelMusic(13);
    EXPECT_EQ(std::vector<int>{4}, services.audio.m_LevelTracks) << "loops above 12 do nothing";
    manager->PlayLevelMusic(2);
    EXPECT_EQ(141.0f, manager->m_fMusicTempo) << "an explicit loop keeps the tempo";
    EXPECT_EQ(2, services.audio.m_LevelTracks.back());

    // The game mode of the scene decides which kind of track is asked for: kind 1 without this
    // scene, kind 3 in Master Shots.
    manager->m_pScene = SceneWithDefaultColours();
    manager->m_pScene->m_nGameMode = GAME_MODE_MASTER_SHOTS;
    services.audio.m_nNextTrack = 12;
    manager->PlayLevelMusic(-1);
    EXPECT_EQ(3, services.audio.m_TrackKinds.back()) << "training and Master Shots have their own ring";
    EXPECT_EQ(141.0f, manager->m_fMusicTempo) << "loop 12 keeps the tempo before it";
    EXPECT_EQ(0.0f, manager->m_fMusicBeatOffset);

    // -1 takes the service's next track, 1, while 0 is itself a track to play, so the list reads
    // 1, 0.
    services.audio.m_nNextTrack = 1;
    manager->PlayMenuMusic(-1);
    manager->PlayMenuMusic(0);
    EXPECT_EQ((std::vector<int>{1, 0}), services.audio.m_MenuTracks);
}

TEST_F(MediaTablesTest, AClipWithoutEventsLeavesNoRecorder)
{
    // A recorder is put in place first, so that the null afterwards shows that loading an empty
    // stream removed it.
    manager->m_pEventRecorder = new CEventRecorder(0, 1);
    CMemoryStream empty;
    EXPECT_EQ(0, manager->LoadGameClip(empty));
    EXPECT_EQ(nullptr, manager->m_pEventRecorder);
}

TEST_F(MediaTablesTest, TheMenuIsFreeOnlyOutsidePlayAndAStageStart)
{
    CRecordingGameMenu menu;
    manager->m_pGameMenu = &menu;
    EXPECT_EQ(0, manager->IsMenuFree()) << "still loading";
    manager->SetAssetsReady();
    EXPECT_EQ(1, manager->IsMenuFree());
    // A starting stage takes the menu away until the next scene is pending and ready; that second
    // flag outweighs the first.
    manager->m_bStageStarting = 1;
    EXPECT_EQ(0, manager->IsMenuFree());
    manager->m_bPendingSceneReady = 1;
    EXPECT_EQ(1, manager->IsMenuFree());
    // State 14 blocks the menu by itself. With the state back at 3, a 15 in the history is enough
    // to block it again.
    menu.m_nState = 14;
    EXPECT_EQ(0, manager->IsMenuFree());
    menu.m_nState = 3;
    menu.m_History.push_back(15);
    EXPECT_EQ(0, manager->IsMenuFree());
    // The menu is a local of this test, so the manager has to let go of it before the fixture
    // tears the manager down.
    manager->m_pGameMenu = nullptr;
}

// The machine's free memory moves with every other process, so only the first call, which takes the
// measure the next one starts from, has a known answer.
TEST_F(MediaTablesTest, TheFirstMemoryMeasureReportsNoChange)
{
    EXPECT_EQ(0, LogMemoryChange());
}

} // namespace
