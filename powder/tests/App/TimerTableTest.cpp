/*
 * Checks the global timer table, whose timers store frame numbers and compare them with a clock
 * read through the global game manager. The fixture installs its own manager there, and the tests
 * move time simply by setting the manager's frame count. Timers run either on the game clock or on
 * the scene clock, which also depends on the event's speed. As the table is shared by the whole
 * program, it is reset before and after each test.
 */
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/Scene/GameScene.h"

#include <gtest/gtest.h>

namespace
{

class TimerTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gGlobalGameManager = &manager;
        for (int i = 0; i < gGameTimers.GetSize(); ++i)
            gGameTimers[i].Reset();
    }
    void TearDown() override
    {
        for (int i = 0; i < gGameTimers.GetSize(); ++i)
            gGameTimers[i].Reset();
        // The manager is a member of the fixture and dies with it, so the global must not keep
        // pointing at it.
        gGlobalGameManager = nullptr;
    }
    CGameManager manager;
};

TEST_F(TimerTableTest, TheTableHoldsSeventyThreeResetTimers)
{
    EXPECT_EQ(kGameTimerCount, gGameTimers.GetSize());
    for (int i = 0; i < kGameTimerCount; ++i)
    {
        EXPECT_EQ(0, IsTimerStarted(gGameTimers, i)) << i;
        EXPECT_EQ(0, IsExpiredAt(gGameTimers, i)) << i;
        EXPECT_EQ(0, HasTimerExpired(gGameTimers, i)) << i;
    }
}

TEST_F(TimerTableTest, OneSecondOnTheGameClockIsFiftyNineFrames)
{
    manager.m_nFrameCount = 100;
    StartTimer(gGameTimers, kTimerMenuMusicDelay, 1.0f, 1);
    EXPECT_EQ(1, IsTimerStarted(gGameTimers, kTimerMenuMusicDelay));
    // Started at frame 100 with 59 frames to run, the timer ends at 159. That frame itself does
    // not count as expired; 160 is the first that does.
    manager.m_nFrameCount = 159;
    EXPECT_EQ(0, IsExpiredAt(gGameTimers, kTimerMenuMusicDelay));
    EXPECT_EQ(0, HasTimerExpired(gGameTimers, kTimerMenuMusicDelay));
    manager.m_nFrameCount = 160;
    EXPECT_EQ(1, HasTimerExpired(gGameTimers, kTimerMenuMusicDelay));
    // HasTimerExpired reports the end once and then returns 0, whereas IsExpiredAt goes on
    // returning 1 until the timer is reset.
    EXPECT_EQ(0, HasTimerExpired(gGameTimers, kTimerMenuMusicDelay)) << "the end is reported once";
    EXPECT_EQ(1, IsExpiredAt(gGameTimers, kTimerMenuMusicDelay));
    EXPECT_FLOAT_EQ(60.0f * kGameFrameStep, GetTimerElapsedSeconds(gGameTimers, kTimerMenuMusicDelay));
    ResetAt(gGameTimers, kTimerMenuMusicDelay);
    EXPECT_EQ(0, IsTimerStarted(gGameTimers, kTimerMenuMusicDelay));
    EXPECT_EQ(0, IsExpiredAt(gGameTimers, kTimerMenuMusicDelay));
}

TEST_F(TimerTableTest, HalfASecondIsCrossedInExactlyOneStep)
{
    StartTimer(gGameTimers, 8, 0.0f, 1);
    int crossings = 0;
    for (int step = 0; step < 60; ++step)
    {
        ++manager.m_nFrameCount;
        crossings += HasTimerJustPassed(gGameTimers, 8, 0.5f);
        if (HasTimerJustPassed(gGameTimers, 8, 0.5f))
        {
            EXPECT_EQ(29, manager.m_nFrameCount);
        }
        // This has to come last in the step. It stores the elapsed frames that the next step's
        // crossing test starts from, and until then asking twice gives the same answer.
        UpdateTimerElapsedFrames(gGameTimers, 8);
    }
    EXPECT_EQ(1, crossings);
}

TEST_F(TimerTableTest, SceneClockFramesFollowTheEventsSpeed)
{
    // Made before the game runs, so it keeps its default colours.
    gGlobalGameManager = nullptr;
    CGameScene scene;
    gGlobalGameManager = &manager;
    CGameLevelData level;
    struct TCase
    {
        CGameLevelData* pLevel;
        float fSpeed;
        int nFrames;
    };
    // Doubling the speed halves the length: 89 frames become 44, with the half frame dropped.
    // Without an event the same 1.2 s take 100 frames.
    const TCase cases[] = {{&level, 1.0f, 89}, {&level, 2.0f, 44}, {nullptr, 0.0f, 100}};
    for (const TCase& c : cases)
    {
        level.m_fSpeed = c.fSpeed;
        scene.m_pLevelData = c.pLevel;
        // The last argument picks the clock: 0 for the scene clock here, 1 for the game clock in
        // the tests above.
        StartTimer(gGameTimers, kTimerRound, 1.2f, 0);
        EXPECT_EQ(c.nFrames, gGameTimers[kTimerRound].m_nEndFrame - gGameTimers[kTimerRound].m_nStartFrame)
            << c.fSpeed;
    }
    // The level is declared after the scene and so is destroyed first. Clearing the pointer keeps
    // the scene's destructor from seeing a dead level.
    scene.m_pLevelData = nullptr;
}

} // namespace
