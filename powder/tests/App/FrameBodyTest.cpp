/*
 * Checks how many game updates one pass of the frame code runs, and when it runs none. The tests
 * set input, window and 30 fps state on the fixture's manager, its menu and the globals, then
 * either ask ComputeExtraSteps directly or run a frame and see how far the manager's counter
 * moved. That counter moves by one plus the extra steps, so three extra steps show up as four
 * updates.
 */
#include "platform/win32/VirtualKeys.h"
#include "powder/App/DrobblesMain.h"
#include "powder/Scene/GameScene.h"
#include "powder/tests/App/AppFixture.h"

#include <algorithm>

namespace
{

class FrameBodyTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        manager->m_nGameState = GAME_STATE_FRONT_END;
        FinishLoading();
    }

    // A scene watching a whole-level clip. It is made as a scene made before the game starts (its
    // colours would come from the running game's event).
    CGameScene* WatchFullClip()
    {
        gGlobalGameManager = nullptr;
        auto* scene = new CGameScene();
        gGlobalGameManager = manager.get();
        scene->m_bPlaying = 1;
        scene->m_bSharedClip = 1;
        manager->m_pScene = scene;
        return scene;
    }

    // Measured as a difference, because updates run during loading have already moved the counter.
    int UpdatesOfOneFrame()
    {
        const int before = manager->m_nFrameCount;
        RunFrame();
        return manager->m_nFrameCount - before;
    }
};

TEST_F(FrameBodyTest, TheRightTriggerFastForwardsAWatchedClip)
{
    CGameScene* scene = WatchFullClip();
    // Pairs of trigger value and extra steps. 19 still gives nothing and 20 gives the first step;
    // 130, midway between 20 and 240, gives 3, midway between 1 and 5; from 240 on it stays at 5.
    const int cases[][2] = {{0, 0}, {19, 0}, {20, 1}, {130, 3}, {240, 5}, {255, 5}};
    for (const auto& c : cases)
    {
        manager->m_MergedPad.Gamepad.bRightTrigger = static_cast<BYTE>(c[0]);
        EXPECT_EQ(c[1], ComputeExtraSteps()) << "trigger " << c[0];
    }
    // Outside the clip, or with a menu over it, the trigger does nothing.
    menu->m_bMenuActive = 1;
    EXPECT_EQ(0, ComputeExtraSteps());
    menu->m_bMenuActive = 0;
    scene->m_bPlaying = 0;
    EXPECT_EQ(0, ComputeExtraSteps());
}

TEST_F(FrameBodyTest, FastForwardControlsGiveThreeExtraStepsAndThirtyFpsOneMore)
{
    WatchFullClip();
    manager->m_abMouseButtons[0] = 1;
    EXPECT_EQ(3, ComputeExtraSteps()) << "the left button fast-forwards a clip";
    manager->m_abMouseButtons[0] = 0;
    manager->m_bPadInputMode = 1;
    manager->m_MergedPad.Gamepad.wButtons = XINPUT_GAMEPAD_RIGHT_SHOULDER;
    EXPECT_EQ(3, ComputeExtraSteps());
    // The shoulder button is still held here, so 5 shows that the larger of the two wins and they
    // are not added up.
    manager->m_MergedPad.Gamepad.bRightTrigger = 255;
    EXPECT_EQ(5, ComputeExtraSteps()) << "the trigger's five are not lowered";
    gThirtyFpsMode = 1;
    EXPECT_EQ(6, ComputeExtraSteps());
}

TEST_F(FrameBodyTest, HoldingFInTheMenusRunsFourUpdatesAFrameAndFiveAt30)
{
    EXPECT_EQ(1, UpdatesOfOneFrame());
    manager->SetKey('F', 1);
    EXPECT_EQ(4, UpdatesOfOneFrame());
    gThirtyFpsMode = 1;
    // The 30 fps state is held in two globals, so both are set to agree. With F held the frame
    // runs 1 + 3 + 1 = 5 updates, without it 1 + 1 = 2.
    gFramePacing.bAt30 = 1;
    EXPECT_EQ(5, UpdatesOfOneFrame());
    manager->SetKey('F', 0);
    EXPECT_EQ(2, UpdatesOfOneFrame());
}

TEST_F(FrameBodyTest, AnInactiveWindowRunsNothingAndResetsThePacing)
{
    manager->SetKey(VK_RETURN, 1);
    // These values differ from the 60 fps state on purpose, so that the reset can be seen.
    gFramePacing.bAt30 = 1;
    gFramePacing.nWindowLength = 120;
    gThirtyFpsMode = 1;
    manager->m_bWindowActive = 0;
    const int sleeps = clock.m_nSleeps;
    EXPECT_EQ(0, UpdatesOfOneFrame());
    EXPECT_EQ(sleeps + 1, clock.m_nSleeps);
    EXPECT_EQ(0, manager->IsKeyDown(VK_RETURN)) << "no key is held when the window comes back";
    EXPECT_EQ(0, gThirtyFpsMode);
    EXPECT_EQ(30u, gFramePacing.nWindowLength);
    EXPECT_TRUE(log.Calls().end() == std::find(log.Calls().begin(), log.Calls().end(), "GameMenu::Update"));
}

TEST_F(FrameBodyTest, AKeyHeldOverAFourStepFrameIsPressedInItsFirstStepOnly)
{
    std::vector<int> pressedPerStep;
    menu->m_OnUpdate = [&] { pressedPerStep.push_back(manager->IsKeyPressed(VK_RETURN)); };
    manager->SetKey('F', 1);
    manager->SetKey(VK_RETURN, 1);
    RunFrame();
    RunFrame();
    // Two frames of four steps give eight entries. The second frame starts with 0 too, because
    // Return was already down in the first.
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0}), pressedPerStep);
}

TEST_F(FrameBodyTest, WithoutAGameManagerAFrameOnlyWaits)
{
    CGameManager* saved = gGlobalGameManager;
    gGlobalGameManager = nullptr;
    const int sleeps = clock.m_nSleeps;
    RunFrame();
    EXPECT_EQ(sleeps + 1, clock.m_nSleeps);
    // The checks above are EXPECT, which carry on after a failure, so the pointer is put back
    // before the fixture tears down.
    gGlobalGameManager = saved;
}

} // namespace
