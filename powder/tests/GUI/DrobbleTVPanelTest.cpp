// The DrobbleTV panel on the null device: when a click counts, what the mini leaderboard shows while
// signed out, for training events and while retrieving, its row window and the names it cuts.

#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MiniLeaderboard.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/game/ScriptedUserManager.h"

#include <gtest/gtest.h>

namespace gui_test
{
namespace
{

// Checks the row window and name cutting as plain functions, then the panel inside the menu. The
// fixture gives the manager one theme with one stage of two events, and puts a scripted user
// manager in place of the real one so that a test decides when the board is answered. StepPanel
// updates the reader before the panel, and SettleBoard uses it to bring the board from retrieving
// to shown. Clicks and frames come from pointer changes between steps, so each change needs a step
// before its result can be read.
struct TWindowCase
{
    int nPosition;
    int nRows;
    bool bTopList;
    int nStart;
    int nEnd;
    int nOwnRow;
};

TEST(MiniRowWindow, ShowsFourRowsAroundThePlayer)
{
    // Positions count from 1, rows from 0, and the end is one past the last row shown. Position 10
    // of 20 gives rows 7 to 10 with the player at 9: two rows above and one below. Position 20
    // would run past the end, so the window moves back to 16 to 19. Three rows are all shown, a
    // position of 0 or less shows none, and the top list starts at row 0 even for position 5.
    const TWindowCase cases[] = {
        {1, 20, false, 0, 4, 0}, {10, 20, false, 7, 11, 9}, {20, 20, false, 16, 20, 19},
        {2, 3, false, 0, 3, 1},  {0, 20, false, 0, 0, -1},  {-1, 20, false, 0, 0, -2},
        {5, 20, true, 0, 4, 0},
    };
    for (const TWindowCase& c : cases)
    {
        const TMiniRowWindow window = MiniRowWindow(c.nPosition, c.nRows, c.bTopList);
        EXPECT_EQ(c.nStart, window.nStart) << c.nPosition << " of " << c.nRows;
        EXPECT_EQ(c.nEnd, window.nEnd) << c.nPosition << " of " << c.nRows;
        // An empty window has no row to mark, so the -1 and -2 in the table are not compared.
        if (window.nEnd > window.nStart)
        {
            EXPECT_EQ(c.nOwnRow, window.nOwnRow) << c.nPosition << " of " << c.nRows;
        }
    }
}

TEST(MiniRowName, ATooWideNameKeepsWhatFitsBeforeItsDots)
{
    EXPECT_EQ(12, MiniNameKeptLength(150.0f, 15)) << "10 pixels a character, 120 to fill";
    EXPECT_EQ(10, MiniNameKeptLength(120.0f, 10)) << "exactly as wide as the column";
    // 121 pixels over 11 characters is 11 each, so only 10 whole characters fit in 120. That is
    // just one fewer than the name has, and the name stays at 11.
    EXPECT_EQ(11, MiniNameKeptLength(121.0f, 11)) << "one character less is no cut at all";
}

class DrobbleTVPanelTest : public GUITest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        Menu().LoadAssets();
        m_pTheme = new CGameTheme(String("Theme"));
        const String nowhere = (m_World.Root() / "no-worlds/").string().c_str();
        CGameStage* pStage = new CGameStage(m_pTheme, String("Stage"), nowhere);
        // The order matters: event 0 is the one current in most tests, and event 1, of type 10, is
        // the training event.
        for (int nType : {20, 10})
        {
            auto* pEvent = new CGameLevelData();
            pEvent->m_nTargetType = nType;
            pStage->m_Events.Add(pEvent);
        }
        m_pTheme->m_Stages.Add(pStage);
        Manager().m_Themes.Add(m_pTheme);
        Manager().m_nCurrentTheme = Manager().m_nCurrentStage = Manager().m_nCurrentEvent = 0;
        ClearLeaderboardInfos();
        InitLeaderboardInfos();
        // The previous manager is kept for TearDown. m_Users is a member of the fixture, so
        // leaving it installed would leave a pointer to a destroyed object.
        m_pPrevious = SetUserManager(&m_Users);
        Menu().PrepareDrobbleTVPanel();
    }
    void TearDown() override
    {
        SetUserManager(m_pPrevious);
        ClearLeaderboardInfos();
        // The list is emptied before the theme is deleted, so the manager does not hold a dangling
        // pointer.
        Manager().m_Themes.RemoveAll();
        delete m_pTheme;
        GUITest::TearDown();
    }
    // Game updates of the reader and the panel as the score screen runs them.
    void StepPanel(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            BeginInput({});
            Menu().m_LeaderboardReader.Update();
            Menu().UpdateDrobbleTVPanel();
            EndInput();
        }
    }
    // The board's first page answered and shown.
    void SettleBoard()
    {
        // The reader is stepped well before the answer is given; the three steps after it let
        // reader and panel take in the two rows.
        StepPanel(70);
        m_Users.Answer({BoardRow(3, 1, 900), BoardRow(7, 2, 800)}, 2);
        StepPanel(3);
    }

    CGameTheme* m_pTheme = nullptr;
    CScriptedUserManager m_Users;
    IUserManager* m_pPrevious = nullptr;
};

TEST_F(DrobbleTVPanelTest, AClickIsAReleaseOverThePanelWhileTheBoardIsShown)
{
    Pointer(1000, 600, true);
    StepPanel(2);
    Pointer(1000, 600, false);
    StepPanel(1);
    EXPECT_EQ(0, Menu().m_bPanelClicked) << "the reader is still retrieving";

    SettleBoard();
    ASSERT_TRUE(Menu().m_LeaderboardReader.IsIdle());
    // The button goes down outside the panel and is still down when the pointer moves over it,
    // which gives hover but no click yet.
    Pointer(200, 200, true);
    StepPanel(1);
    Pointer(1000, 600, true);
    StepPanel(1);
    EXPECT_EQ(1, Menu().m_bPanelHover);
    EXPECT_EQ(0, Menu().m_bPanelClicked);
    Pointer(1000, 600, false);
    StepPanel(1);
    EXPECT_EQ(1, Menu().m_bPanelClicked) << "a press that began elsewhere still counts";
    StepPanel(1);
    EXPECT_EQ(0, Menu().m_bPanelClicked) << "for one step";
    Pointer(200, 200, true);
    StepPanel(1);
    Pointer(200, 200, false);
    StepPanel(1);
    EXPECT_EQ(0, Menu().m_bPanelClicked) << "released away from the panel";
}

TEST_F(DrobbleTVPanelTest, ATrainingEventHasNoBoardAndTakesNoClicks)
{
    // Chosen before the board is settled, so that the clicks below are refused because of the
    // event and not because the reader is still busy.
    Manager().m_nCurrentEvent = 1;
    SettleBoard();
    EXPECT_EQ(0, Menu().m_bBoardAvailable);
    Pointer(1000, 600, true);
    StepPanel(1);
    Pointer(1000, 600, false);
    StepPanel(1);
    EXPECT_EQ(0, Menu().m_bPanelClicked);
}

struct TPanelFrameCase
{
    const char* pszName;
    int x;
    int y;
    // The press is made only after a step of resting at the same point; "pressed elsewhere" lies
    // outside the panel, so its colour stays 0.
    bool bPressedHere;
    D3DCOLOR dwFrame;
};

// Over the panel the screen's menu frames it (its rectangle in pixels, rounded corners of 20): grey
// while the pointer rests there, orange while a press made over it is held; elsewhere the panel leaves
// the frame alone.
TEST_F(DrobbleTVPanelTest, ThePanelIsFramedGreyUnderThePointerAndOrangeWhilePressed)
{
    CBaseMenu screen;
    screen.Initialize(u"Score");
    // The panel writes its frame into whichever menu is current, so a bare one on the stack is
    // enough to read it back.
    Menu().m_pMenu = &screen;
    SettleBoard();
    const TPanelFrameCase cases[] = {
        {"resting over it", 1000, 600, false, 0xFF7F7F7Fu}, {"pressed over it", 1000, 600, true, 0xFFFF7F00u},
        {"a corner of it", 850, 570, false, 0xFF7F7F7Fu},   {"beside it", 840, 600, false, 0u},
        {"pressed elsewhere", 200, 200, true, 0u},
    };
    for (const TPanelFrameCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Pointer(c.x, c.y, false);
        StepPanel(1);
        // Cleared before the step that is checked, so a colour found afterwards was written by
        // that step and is not left from an earlier one.
        screen.m_dwHighlightColor = 0;
        if (c.bPressedHere)
        {
            Pointer(c.x, c.y, true);
            StepPanel(1);
            screen.m_dwHighlightColor = 0;
        }
        StepPanel(1);
        EXPECT_EQ(c.dwFrame, screen.m_dwHighlightColor);
        // Unframed cases skip the rectangle, since the menu may still hold the one from an earlier
        // case.
        if (c.dwFrame != 0u)
        {
            EXPECT_FLOAT_EQ(850.0f, screen.m_vHighlightMin[0]);
            EXPECT_FLOAT_EQ(570.0f, screen.m_vHighlightMin[1]);
            EXPECT_FLOAT_EQ(1145.0f, screen.m_vHighlightMax[0]);
            EXPECT_FLOAT_EQ(660.0f, screen.m_vHighlightMax[1]);
            EXPECT_FLOAT_EQ(20.0f, screen.m_fHighlightSize);
        }
        Pointer(c.x, c.y, false);
        StepPanel(1);
    }
    // The screen is a local variable, so the menu must let go of it before the test returns and
    // TearDown runs.
    Menu().m_pMenu = nullptr;
}

TEST_F(DrobbleTVPanelTest, TheMiniLeaderboardShowsRowsOnlyWhenSignedInAndSettled)
{
    BeginFrame();
    Menu().DrawMiniLeaderboard(1.0f);
    EndFrame();
    EXPECT_EQ(0, Menu().m_bRowsShown) << "retrieving";
    SettleBoard();
    BeginFrame();
    Menu().DrawMiniLeaderboard(1.0f);
    EndFrame();
    EXPECT_EQ(1, Menu().m_bRowsShown);
    m_Users.m_bSignedIn = 0;
    // The sign-out is followed by a step before drawing, and the flag, 1 a moment ago, must fall
    // back to 0.
    StepPanel(1);
    BeginFrame();
    Menu().DrawMiniLeaderboard(1.0f);
    EndFrame();
    EXPECT_EQ(0, Menu().m_bRowsShown) << "signed out";
}

} // namespace
} // namespace gui_test
