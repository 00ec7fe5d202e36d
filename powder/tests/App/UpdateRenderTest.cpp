#include "powder/App/CrowdSoundManager.h"
#include "powder/tests/App/AppFixture.h"

#include <algorithm>

namespace
{

// Only Update is logged; scores and cheers are accepted and dropped, so they never disturb the
// expected call lists.
class CLoggingCrowd final : public ICrowdSoundManager
{
public:
    explicit CLoggingCrowd(CCallLog& log) : m_Log(log) {}
    void AddScore(float) override {}
    void CueCheer() override {}
    void Update() override { m_Log.Note("Crowd::Update"); }

private:
    CCallLog& m_Log;
};

class UpdateRenderTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Comes after the base SetUp, and TearDown undoes it before the base TearDown. The manager
        // thus never keeps the pointer while it is being taken down, and the crowd remains the
        // fixture's own.
        manager->m_pCrowd = &crowd;
    }
    void TearDown() override
    {
        manager->m_pCrowd = nullptr;
        AppFixture::TearDown();
    }

    // One step in the stage state; no scene can load in these tests, so the state is held by hand.
    void StepInStage()
    {
        // Set again for each step, because an Update may itself change the state, as the scheduled
        // exit does.
        manager->m_nGameState = GAME_STATE_IN_STAGE;
        manager->Update();
        manager->EndInputFrame();
    }

    // Counts exact matches in the log since it began, so results add up over all the steps of a
    // test.
    size_t Count(const std::string& call) const
    {
        return static_cast<size_t>(std::count(log.Calls().begin(), log.Calls().end(), call));
    }

    CLoggingCrowd crowd{log};
};

TEST_F(UpdateRenderTest, AFrontEndStepRunsItsPartsInOrderWithTheClockBeforeTheMenus)
{
    manager->m_nGameState = GAME_STATE_FRONT_END;
    FinishLoading();
    CScriptedVideo* background = GiveVideo(manager->m_pFrontEndVideo, "TitleScreen.zvd", 20.0f);
    int frameSeenByMenus = -1;
    // Captures the frame count at the moment the menus are updated. A value of 1 after the first
    // step proves that the clock had already moved.
    menu->m_OnUpdate = [&] { frameSeenByMenus = manager->m_nFrameCount; };
    manager->Update();
    // The whole list is compared, so an extra, missing or moved call fails the test.
    EXPECT_EQ((std::vector<std::string>{"Audio::SetMusicSpeed", "Audio::SetInPlay", "UserManager::Update",
                                        "Profile::UpdateUGC", "Audio::Update", "GameMenu::Update",
                                        "Crowd::Update"}),
              log.Calls());
    EXPECT_EQ(1, frameSeenByMenus);
    EXPECT_EQ(1, background->m_nUpdates);
    EXPECT_FLOAT_EQ(kGameFrameStep, manager->m_fTotalTime);
}

TEST_F(UpdateRenderTest, UntilLoadingHasFinishedTheIntroRunsWithoutMenusOrProfile)
{
    manager->m_nGameState = GAME_STATE_INTRO;
    manager->Update();
    // Compared with the front-end step, the profile, menu and crowd calls are absent, though the
    // clock still counts the frame.
    EXPECT_EQ((std::vector<std::string>{"Audio::SetMusicSpeed", "Audio::SetInPlay", "UserManager::Update",
                                        "Audio::Update"}),
              log.Calls());
    EXPECT_EQ(1, manager->m_nFrameCount);
}

TEST_F(UpdateRenderTest, TheServiceOverlayFreezesTheClockAndLetsOnlyTheIntroRun)
{
    manager->m_nGameState = GAME_STATE_INTRO;
    FinishLoading();
    CScriptedVideo* rating = GiveVideo(manager->m_pRatingVideo, "ESRBAlt.zvd", 30.0f);
    manager->m_pIntroClip = rating;
    services.users.m_bOverlayActive = 1;
    // 600 steps pass under the overlay while the frame count and the total time stay at 0. The
    // video is still updated in each of them.
    for (int step = 0; step < 600; ++step)
        manager->Update();
    EXPECT_EQ(0, manager->m_nFrameCount);
    EXPECT_EQ(0.0f, manager->m_fTotalTime);
    EXPECT_EQ(1, manager->m_bOverlayActive);
    EXPECT_EQ(600, rating->m_nUpdates) << "the intro keeps animating";
    EXPECT_EQ(0u, Count("GameMenu::Update"));

    manager->m_nGameState = GAME_STATE_FRONT_END;
    // The overlay is still up here, so outside the intro the menus get no update either. Only the
    // step after it closes moves the clock, to frame 1.
    manager->Update();
    EXPECT_EQ(0u, Count("GameMenu::Update"));
    services.users.m_bOverlayActive = 0;
    manager->Update();
    EXPECT_EQ(1, manager->m_nFrameCount);
    EXPECT_EQ(0, manager->m_bOverlayActive);
}

TEST_F(UpdateRenderTest, TwoEndRequestsDuringATransitionEndTheEventOnce)
{
    FinishLoading();
    menu->m_nState = IGameMenu::kStatePlaying;
    menu->m_bTransitionBusy = 1;
    // The request is a flag and not a queue, so asking twice still ends the event once. It also
    // survives the steps in which the menu's transition is busy.
    manager->RequestStageEnd(1);
    manager->RequestStageEnd(1);
    StepInStage();
    StepInStage();
    EXPECT_EQ(0u, Count("Profile::Save")) << "the flow waits for the transition";
    menu->m_bTransitionBusy = 0;
    StepInStage();
    StepInStage();
    EXPECT_EQ(1u, Count("Profile::Save"));
    EXPECT_EQ(std::vector<int>{IGameMenu::kStateStagesAlternate}, menu->m_States);
    EXPECT_EQ(std::vector<int>{IGameMenu::kStateScore}, menu->m_History);
    // The completion is written to the profile's record as well as saved.
    EXPECT_EQ(1, profile.m_Record.Complete);
}

TEST_F(UpdateRenderTest, ACompletedEventWithAnUnlockPendingOpensTheThemes)
{
    FinishLoading();
    menu->m_nState = IGameMenu::kStatePlaying;
    // The pending notification changes the destination: the themes open instead of the stages menu
    // used after an ordinary completion.
    menu->m_nPendingNotification = 1;
    manager->RequestStageEnd(1);
    StepInStage();
    EXPECT_EQ(std::vector<int>{IGameMenu::kStateThemes}, menu->m_States);
    EXPECT_EQ(1u, Count("Profile::RecalculateProgress"));
}

TEST_F(UpdateRenderTest, ALeftEventReturnsToTheRememberedMenuOrTheStages)
{
    FinishLoading();
    // Pairs of the remembered menu and the menu expected to open. Leaderboards and the main menu
    // are returned to as they are; state 7 and an empty history, written as -1, both lead to the
    // stages.
    const int cases[][2] = {{IGameMenu::kStateLeaderboards, IGameMenu::kStateLeaderboards},
                            {IGameMenu::kStateMainMenu, IGameMenu::kStateMainMenu},
                            {7, IGameMenu::kStateStagesAlternate},
                            {-1, IGameMenu::kStateStagesAlternate}};
    for (const auto& c : cases)
    {
        // One menu object serves all rows, so the states and history recorded by the previous row
        // are cleared first.
        menu->m_States.clear();
        menu->m_History.clear();
        if (c[0] >= 0)
            menu->m_History.push_back(c[0]);
        menu->m_nState = IGameMenu::kStatePaused;
        // The argument 0 marks the event as left and not completed, which is why no row may save
        // the profile.
        manager->RequestStageEnd(0);
        StepInStage();
        EXPECT_EQ(std::vector<int>{c[1]}, menu->m_States) << "history " << c[0];
    }
    EXPECT_EQ(0u, Count("Profile::Save"));
}

TEST_F(UpdateRenderTest, CompletingAnEventNeverLowersItsBests)
{
    FinishLoading();
    CUserLevelPerformance& record = profile.m_Record;
    // Each best gets a different value, so one that is overwritten or swapped with another shows
    // up. Star2 is set and Star3 is not, to show that completing neither takes a star away nor
    // gives the third.
    record.BestTime = 83000;
    record.BestScore = 51000;
    record.BestComboEver = 14;
    record.BestBombs = 9;
    record.BestStunts = 33;
    record.Star2 = 1;
    menu->m_nState = IGameMenu::kStatePaused;
    manager->RequestStageEnd(1);
    StepInStage();
    EXPECT_EQ(1, record.Complete);
    EXPECT_EQ(1, record.Star1) << "a missing first star is given";
    EXPECT_EQ(83000u, record.BestTime);
    EXPECT_EQ(51000u, record.BestScore);
    EXPECT_EQ(14u, record.BestComboEver);
    EXPECT_EQ(9u, record.BestBombs);
    EXPECT_EQ(33u, record.BestStunts);
    EXPECT_EQ(1, record.Star2);
    EXPECT_EQ(0, record.Star3);
}

TEST_F(UpdateRenderTest, AnEndFromTheStagesMenuSavesNothing)
{
    FinishLoading();
    menu->m_nState = IGameMenu::kStateStagesAlternate;
    manager->RequestStageEnd(1);
    StepInStage();
    EXPECT_EQ(0u, Count("Profile::Save"));
    EXPECT_TRUE(menu->m_States.empty());
    // The request is used up even though nothing was saved. Otherwise it would still be waiting
    // when play resumes.
    EXPECT_EQ(0, manager->m_bStageEndRequest);
}

TEST_F(UpdateRenderTest, AScheduledExitLeavesForTheMenusASecondLater)
{
    FinishLoading();
    manager->m_fTotalTime = 10.0f;
    // The exit happens once the total time is more than a second past this value. 9.5 is only
    // about half a second back and does nothing, while 8.9 is about 1.1 s back and leaves the
    // stage.
    manager->m_fExitToMenusTime = 9.5f;
    StepInStage();
    EXPECT_FALSE(IsTimerStarted(gGameTimers, kTimerLeftStage));
    manager->m_fExitToMenusTime = 8.9f;
    StepInStage();
    EXPECT_EQ(GAME_STATE_FRONT_END, manager->m_nGameState);
    EXPECT_TRUE(IsTimerStarted(gGameTimers, kTimerLeftStage));
    EXPECT_FLOAT_EQ(manager->m_fTotalTime, manager->m_fExitTime);
}

TEST_F(UpdateRenderTest, TheFrontEndFrameShowsTheBackgroundVideoAndTheMenus)
{
    manager->m_nGameState = GAME_STATE_FRONT_END;
    menu->m_nState = IGameMenu::kStateMainMenu;
    CScriptedVideo* background = GiveVideo(manager->m_pFrontEndVideo, "TitleScreen.zvd", 20.0f);
    manager->Render();
    EXPECT_EQ(1u, background->m_Renders.size());
    // The video is drawn at full opacity.
    EXPECT_EQ(1.0f, background->m_fLastOpacity);
    EXPECT_EQ(1u, Count("GameMenu::Render"));
    // The rendering flag is down again once Render has returned.
    EXPECT_EQ(0, manager->m_bRendering);

    manager->m_nGameState = GAME_STATE_INTRO;
    menu->m_nState = 0;
    CScriptedVideo* rating = GiveVideo(manager->m_pRatingVideo, "ESRBAlt.zvd", 3.0f);
    manager->m_pIntroClip = rating;
    manager->Render();
    EXPECT_EQ(1u, rating->m_Renders.size()) << "the intro draws its video";
    // Renders are counted over both frames, so a count still at 1 means the intro frame drew
    // neither the background nor, by the next check, the menus.
    EXPECT_EQ(1u, background->m_Renders.size()) << "and no front end";
    EXPECT_EQ(1u, Count("GameMenu::Render"));
}

} // namespace
