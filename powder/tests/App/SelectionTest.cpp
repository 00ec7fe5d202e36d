/*
 * Builds small content trees on disk, loads them into a game manager and checks what follows from
 * choosing a theme, stage and event. Selection leads to the map folder and the profile's record,
 * starting a stage turns the map into a pending scene, and activation makes that scene the running
 * one. The later tests drive the white flash of a mode switch and the attempt serials of a stats
 * session. Scenes are reached through the manager and through gGlobalPointerToScene, so both are
 * checked together.
 */
#include "ContentFixture.h"

#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameTimer.h"
#include "powder/Scene/GameScene.h"
#include "testkit/AssertCatcher.h"

#include <string>

namespace
{

class SelectionTest : public ContentTest
{
protected:
    // Three themes; the first with five stages of two events.
    void ThreeThemes()
    {
        // Both events of a stage name the same map: stage index 2 is S03_X, and its two events use
        // Map3.XML. All levels must be written before Load, which reads them.
        for (int s = 1; s <= 5; ++s)
            for (int e = 1; e <= 2; ++e)
                Level("W01_A/S0" + std::to_string(s) + "_X/E0" + std::to_string(e) + "_Y",
                      "MapName=\"Map" + std::to_string(s) + ".XML\"");
        Level("W02_B/S01_X/E01_Y", "MapName=\"Level.Map.XML\"");
        Level("W03_C/S01_X/E01_Y", "MapName=\"M.XML\"");
        Load();
    }
    std::string MapFolder() const { return manager->m_strMapFolder.c_str(); }
    std::string Maps() const { return manager->m_strMapsFolder.c_str(); }
};

TEST_F(SelectionTest, ThemesWrapForAnyIndexAndStagesAndEventsAreHeld)
{
    ThreeThemes();
    // Pairs of requested index and expected theme. With three themes the result is the remainder
    // made non-negative: 7 gives 1, -1 gives 2, and -4 gives -4 + 6 = 2.
    const int themes[][2] = {{-1, 2}, {3, 0}, {7, 1}, {-4, 2}, {9, 0}, {-300, 0}, {2, 2}};
    for (const auto& row : themes)
    {
        manager->SelectTheme(row[0]);
        EXPECT_EQ(row[1], manager->m_nCurrentTheme) << "index " << row[0];
    }
    manager->SelectTheme(0);
    // Stages do not wrap as themes do: 99 is held at 4, the last of five, and -5 further down is
    // held at 0.
    manager->SelectStage(99);
    EXPECT_EQ(4, manager->m_nCurrentStage);
    EXPECT_EQ(0, manager->m_nCurrentEvent);
    manager->SelectEvent(1);
    // Theme 0 is already current, so this must not reset the stage and event. Only a change to
    // another theme does.
    manager->SelectTheme(0);
    EXPECT_EQ(4, manager->m_nCurrentStage) << "the same theme keeps stage and event";
    EXPECT_EQ(1, manager->m_nCurrentEvent);
    manager->SelectEvent(-2);
    EXPECT_EQ(0, manager->m_nCurrentEvent);
    manager->SelectStage(-5);
    EXPECT_EQ(0, manager->m_nCurrentStage);
    manager->SelectTheme(1);
    EXPECT_EQ(0, manager->m_nCurrentStage) << "another theme starts at its beginning";
    // After a change of theme the map folder holds this text rather than a path, until a stage is
    // selected.
    EXPECT_STREQ("Call:ChangeStage() - For a Valid Directory", manager->m_strMapFolder.c_str());
}

TEST_F(SelectionTest, TheSelectionNamesTheMapFolderAndTheEventFolder)
{
    ThreeThemes();
    manager->SelectTheme(0);
    manager->SelectStage(2);
    // The folder is the map's file name with its extension replaced by a slash, so Map3.XML gives
    // Map3/.
    EXPECT_EQ(Maps() + "Map3/", MapFolder());
    manager->SelectEvent(1);
    EXPECT_EQ(manager->m_strWorldsFolder.c_str() + std::string("W01_A/S03_X/E02_Y/"),
              manager->m_strEventFolder.c_str());
    manager->SelectTheme(1);
    manager->SelectStage(0);
    EXPECT_EQ(Maps() + "Level.Map/", MapFolder()) << "cut at the last dot only";
    // Selecting a theme and a stage is not enough for the profile. Its current record is null
    // until SelectEvent has run.
    EXPECT_EQ(1, manager->m_UserInfo.GetCurrentLevelRecord() == nullptr ? 1 : 0) << "no event selected yet";
    manager->SelectEvent(0);
    EXPECT_NE(nullptr, manager->m_UserInfo.GetCurrentLevelRecord()) << "the profile follows the selection";
}

TEST_F(SelectionTest, AMissingMapSaysSoAndStartsNothing)
{
    ThreeThemes();
    manager->SelectTheme(2);
    manager->SelectStage(0);
    manager->SelectEvent(0);
    // Only the map file is written, not the folder M/ beside it. StartStage needs the folder too,
    // so it reports the folder and leaves the pending scene, the starting flag and the sounds
    // untouched.
    Write("Maps/M.XML", "<Map/>");
    manager->StartStage(0);
    ASSERT_EQ(1u, boxes.Shown().size());
    const std::string maps = Maps();
    // Widens the path one char at a time, which gives the right text only while the folder's path
    // is plain ASCII.
    const std::wstring expected = L"Map " + std::wstring(maps.begin(), maps.end()) + L"M/ not found";
    EXPECT_EQ(expected, boxes.Shown()[0].text) << "the folder is missing";
    EXPECT_EQ(nullptr, manager->m_pPendingScene);
    EXPECT_EQ(0, manager->m_bStageStarting);
    EXPECT_TRUE(services.audio.m_Sounds.empty());
}

TEST_F(SelectionTest, AFoundMapStartsTheStageAndLoadsAPendingScene)
{
    ThreeThemes();
    Map("M.XML");
    // The level's HUD reads its star picture from the interface folder (without a device no texture is
    // made of it).
    Write("GUI/HUD/Star.dds", "DDS ");
    manager->SelectTheme(2);
    manager->SelectStage(0);
    manager->SelectEvent(0);
    // A total time other than zero shows that the stage's start time is taken from the clock and
    // not merely left at its default.
    manager->m_fTotalTime = 12.0f;
    manager->StartStage(0);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(std::vector<int>{190}, services.audio.m_Sounds);
    EXPECT_EQ(1, manager->m_bStageStarting);
    EXPECT_EQ(12.0f, manager->m_fStageStartTime);
    // FLT_MAX is a time the clock never reaches, so a newly started stage has no exit to the menus
    // scheduled.
    EXPECT_EQ(FLT_MAX, manager->m_fExitToMenusTime);
    EXPECT_EQ(Maps() + "M.XML", std::string(manager->m_strMapPath.c_str()));
    ASSERT_NE(nullptr, manager->m_pPendingScene);
    EXPECT_EQ(1, manager->m_bPendingSceneReady);
    EXPECT_EQ(nullptr, manager->m_pScene) << "the loaded scene waits to be activated";
    // The global pointer already names the pending scene while m_pScene is still null. Code that
    // runs during loading and uses the global therefore sees the new scene.
    EXPECT_EQ(manager->m_pPendingScene, gGlobalPointerToScene);
}

TEST_F(SelectionTest, APendingSceneRunsWhenActivatedAndIsDeletedWhenNeverActivated)
{
    manager->ActivatePendingScene();
    EXPECT_EQ(nullptr, manager->m_pScene) << "nothing pending, nothing happens";
    services.audio.m_nNextTrack = 4;
    manager->m_pPendingScene = SceneWithDefaultColours();
    manager->m_bPendingSceneReady = 1;
    manager->m_bStageStarting = 1;
    // Kept because activation moves the pointer into m_pScene and clears m_pPendingScene, and the
    // test must show that it is the same object.
    CGameScene* scene = manager->m_pPendingScene;
    manager->ActivatePendingScene();
    EXPECT_EQ(scene, manager->m_pScene);
    EXPECT_EQ(nullptr, manager->m_pPendingScene);
    EXPECT_EQ(GAME_STATE_IN_STAGE, manager->m_nGameState);
    EXPECT_EQ(0, manager->m_bStageStarting);
    EXPECT_TRUE(gGameTimers[kTimerSceneActivated].IsStarted());
    EXPECT_EQ(std::vector<int>{4}, services.audio.m_LevelTracks);
    manager->ExitToMenus();
    EXPECT_EQ(nullptr, gGlobalPointerToScene);

    manager->m_pPendingScene = SceneWithDefaultColours();
    // Destroying the manager is the step under test. The fixture's manager is null from here on,
    // so nothing after this line may use it.
    manager.reset();
    EXPECT_EQ(nullptr, gGlobalPointerToScene) << "the manager deleted the scene that never ran";
}

TEST_F(SelectionTest, TheWhiteFlashRisesAfterASilenceSwapsAndFades)
{
    // Steps of 1/80 s put the times of the switch on whole steps.
    manager->m_fFrameStep = 0.0125f;
    EXPECT_EQ(0, manager->SetVCRMode(0)) << "the mode it has: nothing";
    EXPECT_TRUE(services.audio.m_Sounds.empty());
    EXPECT_FALSE(gGameTimers[kTimerVCRSwitch].IsStarted());
    ASSERT_EQ(1, manager->SetVCRMode(1));
    EXPECT_EQ(std::vector<int>{114}, services.audio.m_Sounds);
    // The step times 0.0125 s is the time since the switch. White stays at 0 until step 32 (0.4
    // s), rises by 0.1 a step to 1.0 at step 42 (0.525 s) and falls back to 0 at step 52 (0.65 s).
    // Step 37 is halfway up: (37 - 32) / 10 = 0.5.
    const struct
    {
        int nStep;
        float fWhite;
        int nMode;
    } rows[] = {{0, 0.0f, 0},  {32, 0.0f, 0}, {37, 0.5f, 0}, {41, 0.9f, 0},
                {42, 1.0f, 0}, {47, 0.5f, 0}, {52, 0.0f, 0}};
    for (const auto& row : rows)
    {
        // The rows skip steps, which works because the amount follows from the frame count and is
        // not summed up call by call.
        manager->m_nFrameCount = row.nStep;
        manager->UpdateVCRSwitch();
        EXPECT_NEAR(row.fWhite, manager->m_fWhiteAmount, 1e-4f) << "step " << row.nStep;
        EXPECT_EQ(row.nMode, manager->m_nVCRMode) << "no scene, no swap";
    }
    EXPECT_FALSE(gGameTimers[kTimerVCRSwitch].IsStarted()) << "over at 0.65 s";
    EXPECT_EQ(50.0f, manager->m_fVCRFadeOut);
}

TEST_F(SelectionTest, WithASceneTheLookSwapsAtTheFlashsHeight)
{
    manager->m_fFrameStep = 0.0125f;
    manager->m_pScene = SceneWithDefaultColours();
    manager->SetVCRMode(1);
    // Here each step is visited, so the swap is pinned to one of them: mode and amount are still 0
    // at step 41 and both are 1 from step 42, when the screen is fully white.
    for (int step = 1; step <= 52; ++step)
    {
        manager->m_nFrameCount = step;
        manager->UpdateVCRSwitch();
        EXPECT_EQ(step >= 42 ? 1 : 0, manager->m_nVCRMode) << "step " << step;
        EXPECT_EQ(step >= 42 ? 1.0f : 0.0f, manager->m_fVCRAmount) << "step " << step;
    }
}

TEST_F(SelectionTest, AttemptSerialsOpenAStatsSessionOnlyInPlay)
{
    ThreeThemes();
    manager->SelectTheme(0);
    manager->SelectStage(1);
    manager->SelectEvent(1);
    CRecordingGameMenu menu;
    // The manager gets the address of a local menu, so the pointer has to be cleared before the
    // test returns, as the last line does.
    manager->m_pGameMenu = &menu;
    manager->m_pScene = SceneWithDefaultColours();
    // The first serial is 0 and the counter moves on to 1. The serial stays pending until a
    // session takes it, after which the pending value is -1.
    manager->NextAttemptSerial();
    EXPECT_EQ(0, manager->m_nPendingAttemptSerial);
    EXPECT_EQ(1, manager->m_nAttemptCounter);
    manager->BeginStatsSessionWhenReady();
    EXPECT_TRUE(services.users.m_SessionCalls.empty()) << "not playing yet";
    menu.m_nState = menu.m_nNextState = IGameMenu::kStatePlaying;
    manager->BeginStatsSessionWhenReady();
    EXPECT_EQ(std::vector<std::string>{"Begin 1"}, services.users.m_SessionCalls);
    EXPECT_EQ(0, manager->m_nStatsSessionSerial);
    EXPECT_EQ(-1, manager->m_nPendingAttemptSerial);
    EXPECT_EQ(0, manager->m_SessionLBInfo.nPart);
    EXPECT_EQ(1, manager->m_SessionLBInfo.nStage);
    EXPECT_EQ(1, manager->m_SessionLBInfo.nEvent);
    // Stage 1, event 1 comes after S01's two events and the first of S02, hence the fourth.
    EXPECT_EQ(3 + 4, manager->m_SessionLBInfo.nId) << "the fourth event registered by the catalogue";
    EXPECT_EQ(1, manager->HasPendingSerial(1));
    EXPECT_EQ(1, manager->HasPendingSerial(0));
    manager->ClearPendingSerials(0);
    EXPECT_EQ("End 0", services.users.m_SessionCalls.back());
    EXPECT_EQ(0, manager->HasPendingSerial(0));
    manager->m_pGameMenu = nullptr;
}

TEST_F(SelectionTest, TheMapsFrontTextureIsReadFromItsGameScene)
{
    ThreeThemes();
    Map("M.XML");
    manager->SelectTheme(2);
    manager->SelectStage(0);
    manager->SelectEvent(0);
    // Set by hand to the path StartStage would have stored, because this test never starts the
    // stage.
    manager->m_strMapPath = manager->m_strMapsFolder + "M.XML";
    String front;
    manager->ReadMapFrontTexture(front);
    EXPECT_EQ(Maps() + "M/Front.jpg", std::string(front.c_str()));
}

} // namespace
