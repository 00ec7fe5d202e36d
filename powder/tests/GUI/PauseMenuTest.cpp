// The pause menu over the sample pause root (null device): its lines by the skip offer, the skip's
// countdown and its shame card, DrobbleTV from a training event, Escape, and a lost pad pausing.
#include "powder/GUI/PauseMenu.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameTheme.h"
#include "powder/App/GameTimer.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/Scene/GameScene.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/game/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gui_test
{
namespace
{

// Fixture for the pause menu. SetUp lends the manager a recording profile and a scene and clears
// the failure clock; Pause then goes through play into the pause and waits for the pause root to
// settle. StartFailureClock decides whether a skip is offered and how long it still has to wait,
// so tests that need the skip call it before Pause.
class PauseMenuTest : public GUITest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        Menu().LoadAssets();
        ASSERT_NE(nullptr, Menu().m_pPauseRoot);
        Manager().m_pUserInformation = &m_Profile;
        Manager().m_pScene = m_Scene.get();
        // The timers are global and outlive a test. A clock left running would add the skip line
        // to the next menu, so it is reset here and again in TearDown.
        gGameTimers[kTimerRoundLogicAtLoad].Reset();
        Menu().m_bCursorShown = 0;
    }
    void TearDown() override
    {
        // The scene and the profile belong to the fixture, so the manager lets go of its plain
        // pointers before the base tears down.
        Manager().m_pScene = nullptr;
        Manager().m_pUserInformation = nullptr;
        Manager().m_Themes.RemoveAll();
        gGameTimers[kTimerRoundLogicAtLoad].Reset();
        GUITest::TearDown();
    }
    // In play, then paused as the manager pauses, the pause root settled.
    void Pause()
    {
        // The pause is entered from play, not from the state SetUp leaves. Both waits are capped
        // at 300 frames so that a stuck transition ends in the assertions below instead of a hang.
        Menu().SetState(GMS_PLAYING, 0);
        for (int i = 0; i < 300 && Menu().m_bTransition; ++i)
            MenuFrame();
        Menu().SetState(GMS_PAUSE, 1);
        for (int i = 0; i < 300 && (Menu().m_bTransition || Menu().m_pPauseRoot->m_bPlaying); ++i)
            MenuFrame();
        // The pause takes no choice while the front root still moves.
        Menu().m_pFrontRoot->StopVideo(0);
        ASSERT_EQ(GMS_PAUSE, Menu().m_eState);
        ASSERT_NE(nullptr, PauseMenu());
    }
    CPauseMenu* PauseMenu() const { return dynamic_cast<CPauseMenu*>(Menu().m_pMenu); }
    // Writes the line into the menu directly and confirms with Return. It needs the pause menu to
    // be current, as Pause leaves it.
    void Choose(int nLine)
    {
        PauseMenu()->m_nSelection = nLine;
        PressInMenus(VK_RETURN);
    }
    // A running clock stands for repeated failure. It is started from zero first and then set to
    // the wanted age; the skip becomes ready once that age passes two minutes.
    void StartFailureClock(float fSecondsAgo)
    {
        gGameTimers[kTimerRoundLogicAtLoad].Start(0.0f, 1);
        gGameTimers[kTimerRoundLogicAtLoad].SetElapsedTime(fSecondsAgo);
    }

    CCallLog m_Log;
    CRecordingProfile m_Profile{&m_Log};
    CScopedAppServices m_Services;
    std::unique_ptr<CGameScene> m_Scene = std::make_unique<CGameScene>();
};

// The skip adds a seventh line and moves the block's origin from 0.40 to 0.46. A finished event
// keeps six lines even with the clock running.
TEST_F(PauseMenuTest, TheSkipLineAndTheHigherBlockComeOnlyForAnUnfinishedEventAfterRepeatedFailure)
{
    const struct
    {
        int complete;
        bool failing;
        int lines;
        float top;
    } cases[] = {
        {0, false, 6, 0.40f},
        {0, true, 7, 0.46f},
        {1, true, 6, 0.40f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.complete << " " << c.failing);
        m_Profile.m_Record.Complete = c.complete;
        gGameTimers[kTimerRoundLogicAtLoad].Reset();
        // An age of zero is enough: the line is offered as soon as the clock runs, though the skip
        // itself is not ready yet.
        if (c.failing)
            StartFailureClock(0.0f);
        // The menu is opened on its own, outside the menu manager, because only its lines and
        // their origin are checked.
        CPauseMenu menu;
        menu.Open();
        EXPECT_EQ(c.lines, menu.m_Lines.GetSize());
        EXPECT_FLOAT_EQ(c.top, menu.m_vLineOrigin[1]);
        EXPECT_FLOAT_EQ(-0.215f, menu.m_vLineOrigin[0]);
    }
}

TEST_F(PauseMenuTest, ThirtySecondsInTheSkipWaitsAnotherMinuteAndAHalfAndOnlyClicks)
{
    StartFailureClock(0.0f);
    Pause();
    // The age is set after Pause, whose frames may have moved the clock on. 120 s less 30 s leaves
    // 90 s, shown as 1:30.
    gGameTimers[kTimerRoundLogicAtLoad].SetElapsedTime(30.0f);
    EXPECT_EQ(std::string("Ready in 1:30"), PauseMenu()->SkipCountdownText().c_str());
    const int clicks = m_Sounds.CountOf(kSoundBoxConfirm);
    Choose(CPauseMenu::LINE_SKIP);
    EXPECT_FALSE(Menu().m_bMessageBoxOpen);
    EXPECT_EQ(clicks + 1, m_Sounds.CountOf(kSoundBoxConfirm));
    EXPECT_EQ(GMS_PAUSE, Menu().m_eNextState);
}

TEST_F(PauseMenuTest, ATakenSkipShowsTheShameCardThenEndsTheEventAsCompletedWithoutItsStats)
{
    // 121 s is just past the two minutes, so the countdown text is empty and the line opens its
    // question.
    StartFailureClock(121.0f);
    Pause();
    EXPECT_TRUE(PauseMenu()->SkipCountdownText().IsEmpty());
    Choose(CPauseMenu::LINE_SKIP);
    ASSERT_TRUE(Menu().m_bMessageBoxOpen);
    EXPECT_TRUE(PauseMenu()->IsSkipConfirmPending());
    // Two boxes follow each other: this Return confirms the skip and brings up the card with its
    // Thanks button, and the next Return ends the event.
    PressInMenus(VK_RETURN);
    MenuFrame();
    ASSERT_TRUE(Menu().m_bMessageBoxOpen) << "the Thanks box";
    EXPECT_EQ(MSGBTN_THANKS, Menu().m_nMessageBoxButtons);
    EXPECT_NE(nullptr, PauseMenu()->GetShameCard());
    EXPECT_EQ(1, m_Sounds.CountOf(69));
    PressInMenus(VK_RETURN);
    MenuFrame();
    EXPECT_EQ(GMS_PLAYING, Menu().m_eNextState);
    EXPECT_EQ(1, Manager().m_bStageEndRequest);
    EXPECT_EQ(1, Manager().m_bStageCompleted);
    // Checked first because back() on an empty list is undefined.
    ASSERT_FALSE(m_Services.users.m_SessionCalls.empty());
    EXPECT_EQ("End 0", m_Services.users.m_SessionCalls.back());
}

// Leaving raises the same end request as a skip, but with the completed flag at 0 where the skip
// sets 1.
TEST_F(PauseMenuTest, ExitEventAsksAndYesLeavesTheEventUncompleted)
{
    Pause();
    Choose(CPauseMenu::LINE_EXIT);
    ASSERT_TRUE(Menu().m_bMessageBoxOpen);
    PressInMenus(VK_ESCAPE);
    MenuFrame();
    EXPECT_EQ(GMS_PAUSE, Menu().m_eNextState) << "No stays";
    Choose(CPauseMenu::LINE_EXIT);
    PressInMenus(VK_RETURN);
    MenuFrame();
    EXPECT_EQ(GMS_PLAYING, Menu().m_eNextState);
    EXPECT_EQ(1, Manager().m_bStageEndRequest);
    EXPECT_EQ(0, Manager().m_bStageCompleted);
}

// Type 10 is training here. With types 30, 10, 10 and event 1 current, event 2 is passed over and
// the search wraps to event 0. A current event of another type is kept, and so is the current one
// when all are training.
TEST_F(PauseMenuTest, DrobbleTVFromTrainingTakesTheNextEventThatIsNotTrainingWrapping)
{
    const struct
    {
        std::vector<int> types;
        int current;
        int chosen;
    } cases[] = {
        {{30, 10, 10}, 1, 0},
        {{10, 10, 20}, 0, 2},
        {{30, 20}, 1, 1},
        {{10, 10}, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.current);
        auto* pTheme = new CGameTheme("Theme");
        auto* pStage = new CGameStage(pTheme, "S01_None", "/nonexistent/");
        // The stage's own events are deleted and the list emptied, so that the indices below refer
        // to the case's events alone.
        for (CGameLevelData* pOld : pStage->m_Events)
            delete pOld;
        pStage->m_Events.RemoveAll();
        for (int type : c.types)
        {
            auto* pEvent = new CGameLevelData();
            pEvent->m_nTargetType = type;
            pStage->m_Events.Add(pEvent);
        }
        pTheme->m_Stages.Add(pStage);
        Manager().m_Themes.RemoveAll();
        Manager().m_Themes.Add(pTheme);
        Manager().m_nCurrentTheme = 0;
        Manager().m_nCurrentStage = 0;
        Manager().m_nCurrentEvent = c.current;
        // The case before ended on the way to the leaderboards with the pause in the history;
        // without this the checks below could pass on leftovers.
        Menu().Reset();
        Menu().m_History.RemoveAll();
        Pause();
        Choose(CPauseMenu::LINE_DROBBLE_TV);
        EXPECT_EQ(c.chosen, Manager().m_nCurrentEvent);
        // The paused event is remembered apart from the chosen one.
        EXPECT_EQ(c.current, Menu().m_nReturnEvent);
        EXPECT_EQ(GMS_LEADERBOARDS, Menu().m_eNextState);
        EXPECT_TRUE(Menu().IsInHistory(GMS_PAUSE));
        // The leaderboards screen opened on the World filter, which used the pending pair up.
        EXPECT_EQ(kReaderFilterWorld, Menu().m_LeaderboardReader.GetWantedFilter());
        EXPECT_EQ(-1, Menu().m_nLeaderboardBoard);
        // The list is emptied before the theme is deleted, so the manager is not left pointing at
        // it.
        Manager().m_Themes.RemoveAll();
        delete pTheme;
    }
}

TEST_F(PauseMenuTest, EscapeResumesWithTheBackSoundOnlyWhileThePauseRootIsStill)
{
    Pause();
    // The pause root is set moving by hand, and Escape must then be ignored.
    Menu().m_pPauseRoot->PlayVideo(0, 0);
    PressInMenus(VK_ESCAPE);
    EXPECT_EQ(GMS_PAUSE, Menu().m_eNextState);
    Menu().m_pPauseRoot->StopVideo(0);
    // Counted after the ignored press, so the one sound expected belongs to the press that
    // resumes.
    const int backs = m_Sounds.CountOf(kSoundBoxCancel);
    PressInMenus(VK_ESCAPE);
    EXPECT_EQ(GMS_PLAYING, Menu().m_eNextState);
    EXPECT_EQ(backs + 1, m_Sounds.CountOf(kSoundBoxCancel));
    EXPECT_TRUE(Menu().m_pPauseRoot->m_bPlaying) << "the pause root closes";
}

TEST_F(PauseMenuTest, APadLostInPlayPausesAsStartWould)
{
    Manager().m_pScene = nullptr;
    Menu().SetState(GMS_PLAYING, 0);
    for (int i = 0; i < 300 && Menu().m_bTransition; ++i)
        MenuFrame();
    Menu().m_pFrontRoot->StopVideo(0);
    // A quiet frame first shows that play goes on by itself, so the pause below can only come from
    // the lost pad.
    MenuFrame();
    ASSERT_EQ(GMS_PLAYING, Menu().m_eNextState);
    BeginInput({});
    // Raised by hand inside a frame with no key down and lowered straight after the update, so the
    // loss is seen by exactly one update.
    Manager().m_MergedPad.bJustLost = 1;
    Menu().Update();
    Manager().m_MergedPad.bJustLost = 0;
    EndInput();
    EXPECT_EQ(GMS_PAUSE, Menu().m_eNextState);
}

} // namespace
} // namespace gui_test
