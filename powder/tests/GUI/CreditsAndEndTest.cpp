// The credits roll and the three small screens of the settings' side over the sample front root (null
// device): the roll's clock and end, the credits screen's ways out, the controls' Back and the end
// screen's quit with and without a scene.
#include "platform/win32/VirtualKeys.h"
#include "platform/xinput/XInput.h"
#include "powder/App/ProgramGlobals.h"
#include "powder/GUI/ControlsMenu.h"
#include "powder/GUI/CreditsMenu.h"
#include "powder/GUI/CreditsRoll.h"
#include "powder/GUI/EndVideoMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/Scene/GameScene.h"
#include "powder/tests/GUI/GUIFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace gui_test
{
namespace
{

// Runs the credits roll on its own and then inside its screen, together with the controls and end
// screens. A roll takes its lines from a function given to Start, so short hand-made lists can
// stand in for the game's own; RollFrame then moves its clock and draws it. The screen tests go
// through Enter, which waits out the transition, then feed single frames and read the state the
// menu wants next. Menu, manager, global roll and exit flag are shared between tests, so TearDown
// puts the last two back.
void FiveLines(CCreditsRoll& roll)
{
    for (int i = 0; i < 5; ++i)
        roll.AddString(u"Line", 0.00075f, 0xFFFFFFFFu, 0x400, 0.0f, TCreditsString::kUnplaced, 0);
}

void TwoLines(CCreditsRoll& roll)
{
    roll.AddString(u"One", 0.00075f, 0xFFFFFFFFu, 0x400, 0.0f, TCreditsString::kUnplaced, 0);
    roll.AddString(u"Two", 0.00075f, 0xFFFFFFFFu, 0x400, 0.0f, TCreditsString::kUnplaced, 0);
}

// Six lines placed on one height where the list starts: they rise together and leave in one step.
void SixLinesTogether(CCreditsRoll& roll)
{
    for (int i = 0; i < 6; ++i)
        roll.AddString(u"Together", 0.00075f, 0xFFFFFFFFu, 0x400, 0.0f, CCreditsRoll::kFirstLineY, 0);
}

class CreditsAndEndTest : public GUITest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function; the wrapper stops
        // here too, before Menu() is used.
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        Menu().LoadAssets();
        Menu().m_bCursorShown = 0;
    }
    void TearDown() override
    {
        // The flag is global, so a quit asked for by one test would otherwise still stand in the
        // next.
        gExitRequested = 0;
        ClearCreditsRoll();
        GUITest::TearDown();
    }
    // The held keys go into every frame of the transition, so a key can stay down from one screen
    // to the next. The 600-frame limit turns a transition that never ends into a failed assertion
    // instead of a hang.
    void Enter(enGameMenuState eState, const std::vector<int>& held = {})
    {
        Menu().SetState(eState, 1);
        for (int i = 0; i < 600 && Menu().m_bTransition; ++i)
            MenuFrame(held);
        Menu().m_pFrontRoot->StopVideo(0);
        ASSERT_EQ(eState, Menu().m_eState);
    }
    // The roll's clock one game update on, then a frame of it.
    void RollFrame(CCreditsRoll& roll, float fSeconds = 1.0f / 60.0f)
    {
        Manager().m_fTotalTime += fSeconds;
        roll.Tick();
        BeginFrame();
        roll.Draw(1);
        EndFrame();
    }
};

TEST_F(CreditsAndEndTest, WithoutPagesTheListScrollsFromTheFirstStepWhichIsShort)
{
    CCreditsRoll roll;
    roll.Start(Menu().m_pLabelText, &FiveLines);
    EXPECT_NE(nullptr, roll.GetTexture());
    // One frame of five seconds: the step must come out as kLongestStep, and the first line must
    // have moved by that step times the scroll speed, not by five seconds' worth.
    RollFrame(roll, 5.0f);
    EXPECT_FLOAT_EQ(CCreditsRoll::kLongestStep, roll.GetStep()) << "a stall does not make the list jump";
    EXPECT_FLOAT_EQ(CCreditsRoll::kFirstLineY + CCreditsRoll::kLongestStep * CCreditsRoll::kScrollSpeed,
                    roll.GetScrollLines()[0].m_fY);
    EXPECT_FALSE(roll.IsFinished());
}

TEST_F(CreditsAndEndTest, TheRollEndsWithFewLinesAndWhenLinesLeaveTogether)
{
    CCreditsRoll few;
    few.Start(Menu().m_pLabelText, &TwoLines);
    // Two lines are too few to scroll: the roll is finished straight after Start, before any
    // frame, while the five lines above are not.
    EXPECT_TRUE(few.IsFinished());

    CCreditsRoll together;
    together.Start(Menu().m_pLabelText, &SixLinesTogether);
    EXPECT_FALSE(together.IsFinished());
    for (int i = 0; i < 200 && together.GetFirstLine() == 0; ++i)
        RollFrame(together, CCreditsRoll::kLongestStep);
    // The first line's index goes from 0 to 6 in a single step, because the loop stops at its
    // first change. Finding only one leaving line per step would give 1 here.
    EXPECT_EQ(6, together.GetFirstLine()) << "all six left in the same step";
    EXPECT_TRUE(together.IsFinished());
}

TEST_F(CreditsAndEndTest, TheGamesCreditsRunTheirPagesBeforeTheList)
{
    CCreditsRoll roll;
    roll.Start(Menu().m_pLabelText);
    ASSERT_EQ(4, roll.GetFadeSteps().GetSize());
    EXPECT_GT(roll.GetScrollLines().GetSize(), 10);
    RollFrame(roll, 0.1f);
    RollFrame(roll, 0.1f);
    EXPECT_EQ(0, roll.GetFadeSteps()[0].m_nState) << "the first page fades in";
    // Without pages one frame already moves the first line; here it is still at its starting
    // height after two.
    EXPECT_FLOAT_EQ(CCreditsRoll::kFirstLineY, roll.GetScrollLines()[0].m_fY)
        << "the list waits for the pages";
}

TEST_F(CreditsAndEndTest, AKeyHeldFromTheSettingsDoesNotLeaveTheCreditsButAFreshOneDoes)
{
    const struct
    {
        int key;
        // Each way uses either a key or a pad button; a zero key selects the pad branch below.
        std::uint16_t pad;
    } ways[] = {{VK_ESCAPE, 0}, {VK_RETURN, 0}, {0, XINPUT_GAMEPAD_START}, {0, XINPUT_GAMEPAD_BACK}};
    for (const auto& way : ways)
    {
        SCOPED_TRACE(testing::Message() << way.key << " " << way.pad);
        Enter(GMS_SETTINGS);
        // Return is down through the whole transition, as when the player has just chosen the
        // credits with it.
        Enter(GMS_CREDITS, {VK_RETURN});
        for (int i = 0; i < 10; ++i)
            MenuFrame({VK_RETURN});
        EXPECT_EQ(GMS_CREDITS, Menu().m_eNextState) << "the held key is not new";
        // A frame with no keys releases Return, so that the second way, Return itself, counts as a
        // new press.
        MenuFrame();
        if (way.key)
        {
            MenuFrame({way.key});
        }
        else
        {
            BeginInput({});
            // The button is set by hand between the start of input and the menu's update, and
            // cleared afterwards so that later frames do not see it pressed.
            Manager().m_MergedPad.wPressed = way.pad;
            Menu().Update();
            Manager().m_MergedPad.wPressed = 0;
            EndInput();
        }
        EXPECT_EQ(GMS_SETTINGS, Menu().m_eNextState);
        MenuFrame();
    }
}

TEST_F(CreditsAndEndTest, TheRollsEndLeavesTheCredits)
{
    Enter(GMS_CREDITS);
    // The restart comes after the screen is entered, so this two-line roll, finished at once, is
    // the one the next update finds.
    gCreditsRoll.Start(Menu().m_pLabelText, &TwoLines);
    MenuFrame();
    EXPECT_EQ(GMS_SETTINGS, Menu().m_eNextState);
}

TEST_F(CreditsAndEndTest, BackFromTheControlsReturnsToTheSettings)
{
    Enter(GMS_CONTROLS);
    ASSERT_NE(nullptr, dynamic_cast<CControlsMenu*>(Menu().m_pMenu));
    MenuFrame({VK_ESCAPE});
    EXPECT_EQ(GMS_SETTINGS, Menu().m_eNextState);
    EXPECT_GE(m_Sounds.CountOf(kSoundBoxCancel), 1);
}

TEST_F(CreditsAndEndTest, TheEndScreenQuitsAfterItsFadeAndLeavesASceneFirst)
{
    for (bool withScene : {false, true})
    {
        SCOPED_TRACE(withScene);
        // The first pass ends with the flag at 1, which would make the second pass's check during
        // the fade fail.
        gExitRequested = 0;
        Menu().Reset();
        Menu().SetState(GMS_MAIN, 0);
        Menu().m_pFrontRoot->StopVideo(0);
        // The test never deletes this scene; the end screen has to leave it, and the null current
        // scene below shows that it did.
        if (withScene)
            Manager().m_pScene = new CGameScene();
        Menu().SetState(GMS_END_VIDEO, 1);
        MenuFrame();
        EXPECT_EQ(0, gExitRequested.load()) << "not during the fade";
        for (int i = 0; i < 40; ++i)
            MenuFrame();
        EXPECT_EQ(1, gExitRequested.load());
        EXPECT_EQ(nullptr, Manager().GetCurrentScene());
    }
}

} // namespace
} // namespace gui_test
