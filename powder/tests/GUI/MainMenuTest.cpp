// The main menu over the sample front root (null device): the buttons' entrance and loops, their hit
// rectangles, the exit question, the DrobbleTV notice, the web button and the profile reload.
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "platform/shell/ShellExecute.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameTimer.h"
#include "powder/GUI/GUIFirstMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/ScopedEnvironment.h"
#include "testkit/game/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace gui_test
{
namespace
{

// Fixture that brings the main menu up at rest. SetUp loads the assets, lends the manager a
// recording profile, enters GMS_MAIN and runs frames until the front root stops. The tests then
// set the selection or the pointer directly, press keys through the menus and read the outcome
// from the next state, the message box, the sound counts and the call log.
class MainMenuTest : public GUITest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        Menu().LoadAssets();
        ASSERT_NE(nullptr, Menu().m_pFrontRoot);
        Manager().m_pUserInformation = &m_Profile;
        Menu().SetState(GMS_MAIN, 0);
        SettleFrontRoot();
        ASSERT_NE(nullptr, Main());
        // The key-driven tests run with the cursor hidden; the pointer test shows it again itself.
        Menu().m_bCursorShown = 0;
    }
    void TearDown() override
    {
        // The manager holds a plain pointer to a member of this fixture, so it is cleared before
        // the base tears down and before the profile is destroyed.
        Manager().m_pUserInformation = nullptr;
        GUITest::TearDown();
    }
    // The menus' fade runs with the front root's first travel: the travel ends before input counts.
    void SettleFrontRoot()
    {
        // The cap of 900 frames, 15 s at 60 a second, keeps a travel that never ends from hanging
        // the run. Reaching it reports nothing here; the checks that follow would fail instead.
        for (int i = 0; i < 900 && (Menu().m_bTransition || Menu().m_pFrontRoot->m_bPlaying); ++i)
            MenuFrame();
    }
    // The current menu is read afresh at each call, so the result follows a change of state. It is
    // null whenever another menu is current, which SetUp rules out before any test begins.
    CGUIFirstMenu* Main() const { return dynamic_cast<CGUIFirstMenu*>(Menu().m_pMenu); }
    // Updates until every button has appeared and settled (3 s).
    void Settle()
    {
        for (int i = 0; i < 180; ++i)
            MenuFrame();
    }
    // Skips the arrow keys: the selection is written straight into the menu and Return confirms
    // it. The main menu must be current, as the pointer is not checked.
    void Select(int nButton)
    {
        Main()->m_nSelection = nButton;
        PressInMenus(VK_RETURN);
    }
    // Counts exact matches since the log was last cleared, so a test that never clears it also
    // counts whatever SetUp caused.
    int ProfileLoads() const
    {
        return static_cast<int>(std::count(m_Log.Calls().begin(), m_Log.Calls().end(), "Profile::Load"));
    }

    // Declared before the profile, which takes its address, and therefore destroyed after it.
    CCallLog m_Log;
    CRecordingProfile m_Profile{&m_Log};
    CScopedAppServices m_Services;
};

TEST_F(MainMenuTest, ButtonsAppearATenthApartThenTheSelectedOneLoopsAndTheOthersRest)
{
    // The entrance again from its start, as at Open.
    gGameTimers[kTimerMainMenu].Reset();
    // Stopping and hiding every button makes the first frame in which one is both visible and
    // playing the moment of its entrance.
    for (int i = 0; i < CGUIFirstMenu::kButtonCount; ++i)
    {
        Main()->GetButton(i)->StopVideo(0);
        Main()->GetButton(i)->Hide();
    }
    const int whooshes = m_Sounds.CountOf(46);
    int appearedAt[CGUIFirstMenu::kButtonCount];
    // -1 stands for not yet seen, so the loop below records only the first step at which a button
    // shows.
    std::fill(std::begin(appearedAt), std::end(appearedAt), -1);
    for (int step = 0; step < 60; ++step)
    {
        MenuFrame();
        for (int i = 0; i < CGUIFirstMenu::kButtonCount; ++i)
        {
            const CGUILayer* pButton = Main()->GetButton(i);
            if (appearedAt[i] < 0 && pButton->m_bVisible && pButton->m_bPlaying)
                appearedAt[i] = step;
        }
    }
    ASSERT_GE(appearedAt[0], 0);
    // Frames after the first button: 6 frames at 60 a second are a tenth of a second. Buttons 0
    // and 1 come together and the last follows at 24 frames, 0.4 s. One frame either way is
    // allowed.
    const int expected[] = {0, 0, 6, 12, 18, 24};
    for (int i = 0; i < CGUIFirstMenu::kButtonCount; ++i)
        EXPECT_NEAR(expected[i], appearedAt[i] - appearedAt[0], 1) << "button " << i;
    EXPECT_TRUE(Main()->GetStrip()->m_bVisible);
    // The sound belongs to the entrance as a whole: it plays once, not once for each button.
    EXPECT_EQ(whooshes + 1, m_Sounds.CountOf(46));

    Settle();
    Main()->m_nSelection = CGUIFirstMenu::BUTTON_OPTIONS;
    for (int i = 0; i < 120; ++i)
        MenuFrame();
    for (int i = 0; i < CGUIFirstMenu::kButtonCount; ++i)
    {
        const CGUILayer* pButton = Main()->GetButton(i);
        ASSERT_NE(nullptr, pButton->m_pVideo) << i;
        // Seconds into the clip times its frame rate give the clip's frame, which is what the loop
        // and rest limits are stated in.
        const float frame = pButton->m_fTime * pButton->m_pVideo->GetFrameRate();
        if (i == CGUIFirstMenu::BUTTON_OPTIONS)
        {
            EXPECT_GE(frame, 49.0f) << "the highlight loop starts at frame 50";
            EXPECT_LE(frame, 71.0f) << "the highlight loop ends at frame 70";
        }
        else
        {
            EXPECT_GE(frame, 85.0f) << "button " << i << " rests past frame 85";
        }
    }
}

// Play still answers 29 pixels below y 331 but not 26 above it, which shows its rectangle shifted
// down. DrobbleTV answers at x 798 and 60 pixels further right. Buttons 3 and 5 already miss 25
// pixels below y 571.
TEST_F(MainMenuTest, ThePointerSelectsWithinEachButtonsHitRectangle)
{
    Settle();
    Menu().m_bCursorShown = 1;
    // Buttons are 128 x 64 clips at scale 1: the default rectangle is 0.7 of that, Play's and
    // DrobbleTV's reach lower (shifted by a tenth of their height), DrobbleTV's is as wide as the clip.
    const struct
    {
        int x;
        int y;
        int hovered;
    } cases[] = {
        {482, 331, 0}, {482, 360, 0},  {482, 305, -1}, {798, 331, 1},  {858, 331, 1},
        {368, 571, 2}, {420, 571, 2},  {760, 571, 3},  {760, 596, -1}, {848, 571, 4},
        {936, 571, 5}, {936, 596, -1}, {100, 100, -1},
    };
    for (const auto& c : cases)
    {
        Pointer(c.x, c.y, false);
        MenuFrame();
        MenuFrame();
        EXPECT_EQ(c.hovered, Main()->m_nHovered) << c.x << ", " << c.y;
    }
}

TEST_F(MainMenuTest, EscapeAsksNoStaysAndYesGoesToTheEndScreen)
{
    Settle();
    PressInMenus(VK_ESCAPE);
    ASSERT_TRUE(Menu().m_bMessageBoxOpen);
    EXPECT_EQ(MSGBTN_YES | MSGBTN_NO, Menu().m_nMessageBoxButtons);
    // With the question open, Escape answers No: the box closes and neither the state nor the next
    // state moves.
    PressInMenus(VK_ESCAPE);
    MenuFrame();
    EXPECT_FALSE(Menu().m_bMessageBoxOpen);
    EXPECT_EQ(GMS_MAIN, Menu().m_eState);
    EXPECT_EQ(GMS_MAIN, Menu().m_eNextState);
    EXPECT_FALSE(Menu().m_bTransition);

    PressInMenus(VK_ESCAPE);
    ASSERT_TRUE(Menu().m_bMessageBoxOpen);
    // Return without moving the selection takes Yes, which is what sends the menu to the end
    // screen.
    PressInMenus(VK_RETURN);
    MenuFrame();
    EXPECT_EQ(GMS_END_VIDEO, Menu().m_eNextState);
    EXPECT_GE(m_Sounds.CountOf(186), 1);
    EXPECT_EQ(0, ProfileLoads()) << "Exit does not reload the profile";
}

TEST_F(MainMenuTest, SignedOutDrobbleTVGivesABackOnlyNoticeAndTheMenuStays)
{
    Settle();
    // The user is signed out before the button is chosen, since the choice is what leads to the
    // notice.
    m_Services.users.m_bSignedIn = 0;
    Select(CGUIFirstMenu::BUTTON_DROBBLE_TV);
    ASSERT_TRUE(Menu().m_bMessageBoxOpen);
    EXPECT_EQ(MSGBTN_BACK, Menu().m_nMessageBoxButtons);
    PressInMenus(VK_RETURN);
    MenuFrame();
    EXPECT_FALSE(Menu().m_bMessageBoxOpen);
    EXPECT_EQ(GMS_MAIN, Menu().m_eNextState);
    Select(CGUIFirstMenu::BUTTON_OPTIONS);
    EXPECT_EQ(GMS_SETTINGS, Menu().m_eNextState) << "the menu takes input again";
}

TEST_F(MainMenuTest, TheWebButtonIsRecordedAndTheMenuStaysLive)
{
    // In this mode the shell call is kept in a list that the test can read. The list outlives a
    // single test, so it is cleared both before use and at the end.
    testkit::ScopedEnvironment record{"RE_SHELL_EXECUTE", "log"};
    ClearShellExecuteRecords();
    Settle();
    Select(CGUIFirstMenu::BUTTON_WEB_PAGE);
    ASSERT_EQ(1u, ShellExecuteRecords().size());
    EXPECT_EQ(CGUIFirstMenu::WebPageAddress(), ShellExecuteRecords()[0]);
    EXPECT_EQ(GMS_MAIN, Menu().m_eNextState);
    EXPECT_FALSE(Menu().m_bTransition);
    Select(CGUIFirstMenu::BUTTON_OPTIONS);
    EXPECT_EQ(GMS_SETTINGS, Menu().m_eNextState);
    ClearShellExecuteRecords();
}

TEST_F(MainMenuTest, EveryButtonButExitReloadsTheProfileAndGoesWhereItLeads)
{
    testkit::ScopedEnvironment record{"RE_SHELL_EXECUTE", "log"};
    const struct
    {
        int button;
        int state;
        bool pushesMain;
    } cases[] = {
        {CGUIFirstMenu::BUTTON_PLAY, GMS_THEMES, false},
        {CGUIFirstMenu::BUTTON_DROBBLE_TV, GMS_LEADERBOARDS, true},
        {CGUIFirstMenu::BUTTON_SHOW_OFF, GMS_SHOW_OFF, true},
        {CGUIFirstMenu::BUTTON_OPTIONS, GMS_SETTINGS, false},
        {CGUIFirstMenu::BUTTON_WEB_PAGE, GMS_MAIN, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        // The previous case left a next state and perhaps a history entry behind. Both are dropped
        // and the main menu is entered and settled again, so every case starts alike.
        Menu().Reset();
        Menu().m_History.RemoveAll();
        Menu().SetState(GMS_MAIN, 0);
        SettleFrontRoot();
        Menu().m_bCursorShown = 0;
        Settle();
        // Cleared only after settling, so that the single load expected below can come from the
        // button alone.
        m_Log.Clear();
        Select(c.button);
        EXPECT_EQ(1, ProfileLoads());
        EXPECT_NE(m_Log.Calls().end(),
                  std::find(m_Log.Calls().begin(), m_Log.Calls().end(), "Profile::RemoveUnlockEvents 12"));
        EXPECT_EQ(c.state, Menu().m_eNextState);
        EXPECT_EQ(c.pushesMain, Menu().IsInHistory(GMS_MAIN) != 0);
        // Themes, leaderboards and show-off are reached by a move of the front root; settings and
        // the web page leave it still.
        const bool travels = c.state == GMS_THEMES || c.state == GMS_LEADERBOARDS || c.state == GMS_SHOW_OFF;
        EXPECT_EQ(travels, Menu().m_pFrontRoot->m_bPlaying != 0)
            << "the front root's travel carries the change";
    }
    ClearShellExecuteRecords();
}

} // namespace
} // namespace gui_test
