/*
 * Checks the rule table of the game modes and the timers that count in frames. The timer tests set
 * a frame counter by hand, start a timer and compare its end frame or its answers with worked-out
 * numbers. A timer started with 1 as its second argument reads the global game manager, which
 * GameClockTest installs; with 0 it follows the scene's frame counter and step.
 */
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

TEST(GameMode, TableRowsFollowTheModes)
{
    EXPECT_FALSE(GetGameModeRules(GAME_MODE_TRAINING).bCrowdReactionAtEnd);
    EXPECT_FALSE(GetGameModeRules(GAME_MODE_TRAINING).bOutsideTrainingTimer);
    EXPECT_TRUE(GetGameModeRules(GAME_MODE_MASTER_SHOTS).bSecondShotHint);
    EXPECT_TRUE(GetGameModeRules(GAME_MODE_FREESTYLE).bRoundPassedConfetti);
    const TGameModeRules& mode40 = GetGameModeRules(GAME_MODE_DIZ_EDUVOR_ORUZIVOZ);
    EXPECT_TRUE(mode40.bAirStrikeTimeLimit);
    EXPECT_TRUE(mode40.bPickupsKeepRoundActive);
    EXPECT_FALSE(mode40.bFailureVerdict);
    EXPECT_FALSE(mode40.bRoundPassedClip);
    EXPECT_TRUE(mode40.bRetintLastDrobble);
    EXPECT_TRUE(GetGameModeRules(GAME_MODE_COMBO_RUSH).bCheckpointFinishesCombo);
    const TGameModeRules& mode60 = GetGameModeRules(GAME_MODE_PRO_QUALIFICATION);
    EXPECT_TRUE(mode60.bTouchDetonatesBombs);
    EXPECT_FALSE(mode60.bUntriggeredBombsKeepRoundActive);
    EXPECT_TRUE(mode60.bRetintLastDrobble);
}

TEST(GameMode, UnknownModesGetTheFreestyleRules)
{
    // 0, 70 and -10 are multiples of ten too, so a mode must also lie in the range of the table.
    for (int nMode : {0, 11, 35, 70, -10})
    {
        EXPECT_FALSE(IsKnownGameMode(nMode));
        EXPECT_EQ(GAME_MODE_FREESTYLE, GetGameModeRules(nMode).nMode);
    }
    for (int nMode : {10, 20, 30, 40, 50, 60})
        EXPECT_EQ(nMode, GetGameModeRules(nMode).nMode);
}

// A game manager whose clock the test advances.
class GameClockTest : public ::testing::Test
{
protected:
    void SetUp() override { gGlobalGameManager = &manager; }
    // The manager dies with the fixture, so the global pointer must not outlive it.
    void TearDown() override { gGlobalGameManager = nullptr; }
    CGameManager manager;
};

TEST_F(GameClockTest, TimerCountsWholeFramesOfTheGameClock)
{
    manager.m_nFrameCount = 100;
    CGameTimer timer;
    EXPECT_FALSE(timer.IsStarted());
    EXPECT_EQ(0, timer.IsExpired());
    timer.Start(1.0f, 1);
    // 1 s is 59 whole frames of 0.016666668 s.
    EXPECT_EQ(159, timer.m_nEndFrame);
    // The end frame itself still counts as running; only frame 160 is past it. CheckDone then
    // answers once, while IsExpired stays set.
    manager.m_nFrameCount = 159;
    EXPECT_EQ(0, timer.CheckDone());
    manager.m_nFrameCount = 160;
    EXPECT_EQ(1, timer.CheckDone());
    EXPECT_EQ(0, timer.CheckDone());
    EXPECT_EQ(1, timer.IsExpired());
}

TEST_F(GameClockTest, HasPassedSeesEachPointOnceBetweenUpdates)
{
    CGameTimer timer;
    timer.Start(0.0f, 1);
    // Frame 30 is 0.5 s, so 0.25 s lies between the last update at 0 s and now. UpdateElapsed
    // moves the lower end up to 0.5 s, and 0.25 s is no longer seen.
    manager.m_nFrameCount = 30;
    EXPECT_EQ(1, timer.HasPassed(0.25f));
    EXPECT_EQ(0, timer.HasPassed(1.0f));
    timer.UpdateElapsed();
    EXPECT_EQ(0, timer.HasPassed(0.25f));
    manager.m_nFrameCount = 70;
    EXPECT_EQ(1, timer.HasPassed(1.0f));
    EXPECT_NEAR(70.0f / 60.0f, timer.GetElapsedTime(), 1e-4f);
}

TEST_F(GameClockTest, AbsurdDurationsDoNotOverflow)
{
    CGameTimer timer;
    timer.Start(1e30f, 1);
    // The end is held at half the int range, which leaves room to add a frame number.
    EXPECT_EQ(INT_MAX / 2, timer.m_nEndFrame);
    timer.Start(-1e30f, 1);
    EXPECT_EQ(-INT_MAX / 2, timer.m_nEndFrame);
}

TEST(GameTimer, SceneClockStepsWithTheEventSpeed)
{
    CGameScene scene;
    scene.m_nFrameCount = 10;
    CGameTimer timer;
    timer.Start(0.12f, 0);
    // Without an event a scene frame is 0.012 s.
    EXPECT_EQ(20, timer.m_nEndFrame);
    CGameLevelData level;
    level.m_fSpeed = 2.0f;
    scene.m_pLevelData = &level;
    timer.Start(0.12f, 0);
    // At speed 2 only four whole frames fit into 0.12 s: 10 + 4.
    EXPECT_EQ(14, timer.m_nEndFrame);
    // The level is destroyed before the scene, which must not keep a pointer to it.
    scene.m_pLevelData = nullptr;
}

TEST(GameTimer, TableHoldsSeventyThreeResetTimers)
{
    ASSERT_EQ(kGameTimerCount, gGameTimers.GetSize());
    EXPECT_EQ(INT_MAX, gGameTimers[72].m_nEndFrame);
    EXPECT_EQ(1, gGameTimers[72].m_bGameClock);
}

} // namespace
