/*
 * Drives the menu manager through its state changes and checks states, sounds, fades, selections
 * and the front root's travel. The fixture replaces the makers of the menu states with ones that
 * build recording menus, so the results come from the manager and not from real screens. A test
 * usually calls Enter to reach a settled state, asks for a change with SetState, then steps
 * updates until the transition is over. A derived fixture adds a small catalogue for moving from
 * event to event, and a menu with badges serves the trophy cursor.
 */
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameTheme.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/FrontEndState.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuFactory.h"
#include "powder/GUI/PlaceholderMenu.h"
#include "powder/Player/ControllerFrontEnd.h"
#include "powder/tests/GUI/GUIFixture.h"

#include <gtest/gtest.h>

// The menu manager's state machine over the sample front root, with menus that record what the
// manager does to them.

namespace gui_test
{
namespace
{

// The last of the eight lines, and a value no entry rule in these tests gives, so finding it later
// shows that the manager left the menu's own choice alone.
constexpr int kOpenSelection = 7;

// Counts how often it is opened and activated. Its Update only reports m_bAccepted and reads no
// input, so the selection changes only when the manager or a test sets it.
class CRecordingMenu final : public CBaseMenu
{
public:
    explicit CRecordingMenu(int nState) : m_nState(nState) {}
    void Open() override
    {
        Initialize(u"Recording");
        // Enough lines for every selection the entry rules give.
        for (int i = 0; i < 8; ++i)
            AddLine(u"Line");
        ++m_nOpened;
        m_nSelection = kOpenSelection;
    }
    int Update() override { return m_bAccepted; }
    int OnActivate() override
    {
        ++m_nActivated;
        return CBaseMenu::OnActivate();
    }

    int m_nState = 0;
    int m_nOpened = 0;
    int m_nActivated = 0;
};

CBaseMenu* MakeRecordingMenu(int nState)
{
    return new CRecordingMenu(nState);
}

class GameMenuStatesTest : public GUITest
{
protected:
    void SetUp() override
    {
        // A fatal assertion in a called function returns only from that function; without this
        // wrapper SetUp would go on with a world that had not started.
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        Menu().LoadAssets();
        ASSERT_NE(nullptr, Menu().m_pFrontRoot);
        for (int state = GMS_MAIN; state < kGameMenuStateCount; ++state)
            SetMenuMaker(state, &MakeRecordingMenu);
    }
    void TearDown() override
    {
        // The makers are set through a free function and outlast the fixture object, so they are
        // cleared here to keep recording menus out of later tests.
        for (int state = GMS_MAIN; state < kGameMenuStateCount; ++state)
            SetMenuMaker(state, nullptr);
        GUITest::TearDown();
    }
    // Game updates with the menu manager's step until the transition has ended (at most n).
    void UpdateUntilSettled(int n = 600)
    {
        // Reaching the limit is not reported here; the checks on the state that follow a call are
        // what notice a transition that did not end.
        for (int i = 0; i < n && Menu().m_bTransition; ++i)
            UpdateOnce();
    }
    void UpdateOnce()
    {
        BeginInput({});
        Menu().Update();
        EndInput();
    }
    // The manager in the state, its transition over, the front root at rest.
    void Enter(enGameMenuState eState)
    {
        // The video is stopped after settling so that a later m_bPlaying can only come from the
        // change under test.
        Menu().SetState(eState, 1);
        UpdateUntilSettled();
        Menu().m_pFrontRoot->StopVideo(0);
        ASSERT_EQ(eState, Menu().m_eState);
    }
    // Null both when no menu is up and when the menu is of another class, so tests check it before
    // use.
    CRecordingMenu* Current() const { return dynamic_cast<CRecordingMenu*>(Menu().m_pMenu); }
};

TEST_F(GameMenuStatesTest, TheFirstStateAfterAResetTravelsToMarkerZeroAndEndsItsTransitionAtOnce)
{
    Menu().SetState(GMS_MAIN, 0);
    EXPECT_EQ(GMS_MAIN, Menu().m_eState);
    // The transition is over although the front root still plays: this first travel does not hold
    // the state back.
    EXPECT_FALSE(Menu().m_bTransition);
    EXPECT_EQ(1, m_Sounds.CountOf(156));
    EXPECT_TRUE(Menu().m_pFrontRoot->m_bPlaying);
    EXPECT_EQ(0, Menu().m_pFrontRoot->m_nMarker);
    ASSERT_NE(nullptr, Current());
    EXPECT_EQ(1, Current()->m_nActivated);
}

TEST_F(GameMenuStatesTest, ATimedChangeFadesTheMenusDownOverThirtyStepsAndThenSwitches)
{
    Enter(GMS_MAIN);
    Menu().SetState(GMS_SETTINGS, 1);
    EXPECT_EQ(GMS_MAIN, Menu().m_eState);
    EXPECT_EQ(30, Menu().m_nCountdown);
    EXPECT_FLOAT_EQ(29.0f / 30.0f, Menu().m_fGUIAlpha);
    // SetState has already taken the first thirtieth off, so after step k the alpha is (29 - k) /
    // 30. Step 1 gives 28/30 and step 29 gives 0 with the transition still on; only the thirtieth
    // update, after the loop, switches the state.
    for (int step = 1; step < 30; ++step)
    {
        UpdateOnce();
        // The frame recomputes the alpha.
        Menu().UpdateGUIAlpha();
        ASSERT_TRUE(Menu().m_bTransition) << step;
        EXPECT_NEAR(static_cast<float>(29 - step) / 30.0f, Menu().m_fGUIAlpha, 1e-5f) << step;
    }
    UpdateOnce();
    EXPECT_FALSE(Menu().m_bTransition);
    EXPECT_EQ(GMS_SETTINGS, Menu().m_eState);
    EXPECT_EQ(GMS_MAIN, Menu().m_eBackState);
}

TEST_F(GameMenuStatesTest, LeavingAnEventTravelsToTheViewOfTheStateItGoesTo)
{
    // Each row gives the travel's sound, the marker it ends on and whether the state changes
    // within the SetState call itself. Only the main menu does so; the others wait for the travel
    // to end.
    const struct
    {
        enGameMenuState eTo;
        int nSound;
        int nEndMarker;
        bool bEndsAtOnce;
    } cases[] = {
        {GMS_EVENTS, 164, 8, false},
        {GMS_STAGES, 164, 8, false},
        {GMS_THEMES, 162, 6, false},
        // The tutorial's summary stands on the worlds' single monitor, which its Continue leaves.
        {GMS_TUTORIAL_SCORE, 162, 6, false},
        {GMS_MAIN, 156, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.eTo);
        Enter(GMS_PLAYING);
        // Sounds add up over all the cases, and Enter may play some too, so the check is for one
        // more than the count just before the change.
        const int before = m_Sounds.CountOf(c.nSound);
        Menu().SetState(c.eTo, 0);
        EXPECT_EQ(before + 1, m_Sounds.CountOf(c.nSound));
        EXPECT_EQ(c.eTo, Menu().m_eNextState);
        EXPECT_TRUE(Menu().m_pFrontRoot->m_bPlaying);
        EXPECT_EQ(c.nEndMarker, Menu().m_pFrontRoot->m_nMarker);
        EXPECT_EQ(c.bEndsAtOnce, Menu().m_eState == c.eTo);
        UpdateUntilSettled();
        EXPECT_EQ(c.eTo, Menu().m_eState) << "the travel's end ends the transition";
    }
}

TEST_F(GameMenuStatesTest, EachStateStartsOnTheSelectionItsEntryRuleGives)
{
    // Three different stores are filled with different values, so each row shows which one its
    // state reads: the settings take their saved 3, and the levels take the 4 kept for theme 1,
    // stage 2.
    Menu().SavedSelectionOf(GMS_SETTINGS) = 3;
    Manager().m_nCurrentTheme = 1;
    Manager().m_nCurrentStage = 2;
    Menu().EventSelectionOf(1, 2) = 4;
    const struct
    {
        enGameMenuState eFrom;
        enGameMenuState eTo;
        int bAlternate;
        int nSelection;
    } cases[] = {
        {GMS_CONTROLS, GMS_PAUSE, 0, 5},      {GMS_MAIN, GMS_PAUSE, 0, 0},
        {GMS_MAIN, GMS_SCORE, 0, 1},          {GMS_MAIN, GMS_SCORE, 1, 2},
        {GMS_MAIN, GMS_TUTORIAL_SCORE, 0, 1}, {GMS_MAIN, GMS_SETTINGS, 0, 3},
        {GMS_MAIN, GMS_LEVELS, 0, 4},         {GMS_MAIN, GMS_STAGES, 0, kOpenSelection},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.eFrom << " -> " << c.eTo);
        Enter(c.eFrom);
        Menu().m_bScoreAltSelection = c.bAlternate;
        Menu().SetState(c.eTo, 1);
        UpdateUntilSettled();
        ASSERT_NE(nullptr, Current());
        EXPECT_EQ(c.nSelection, Current()->m_nSelection);
    }
}

TEST_F(GameMenuStatesTest, AResetGoesBackToNoStateAndKeepsTheHistory)
{
    Enter(GMS_MAIN);
    Menu().PushHistory(GMS_SCORE);
    // The history is pushed before the reset and popped after it, which shows that Reset drops the
    // state and the menu but not the history.
    Menu().Reset();
    EXPECT_EQ(GMS_NONE, Menu().m_eState);
    EXPECT_EQ(nullptr, Menu().m_pMenu);
    EXPECT_TRUE(Menu().IsInHistory(GMS_SCORE));
    EXPECT_EQ(GMS_SCORE, Menu().PopHistory());
    EXPECT_EQ(-1, Menu().PopHistory()) << "an empty history answers -1";
}

// The catalogue's first stage of three events and a second of two, the locks as given.
class GameMenuAdvanceTest : public GameMenuStatesTest
{
protected:
    void SetUp() override
    {
        GameMenuStatesTest::SetUp();
        m_pTheme = new CGameTheme(String("Theme"));
        // Nothing here creates this folder; the stages get their events by hand in the loop below.
        const String nowhere = (m_World.Root() / "no-worlds/").string().c_str();
        for (int events : {3, 2})
        {
            CGameStage* pStage = new CGameStage(m_pTheme, String("Stage"), nowhere);
            for (int i = 0; i < events; ++i)
            {
                CGameLevelData* pEvent = new CGameLevelData();
                pEvent->m_bLocked = 0;
                pStage->m_Events.Add(pEvent);
            }
            m_pTheme->m_Stages.Add(pStage);
        }
        Manager().m_Themes.Add(m_pTheme);
    }
    void TearDown() override
    {
        // The fixture owns the theme, so the manager's list must let go of it before the delete,
        // and both must happen before the base tears the world down.
        Manager().m_Themes.RemoveAll();
        delete m_pTheme;
        GameMenuStatesTest::TearDown();
    }
    CGameTheme* m_pTheme = nullptr;
};

TEST_F(GameMenuAdvanceTest, TheNextUnlockedEventOrElseTheNextStagesFirstIsSelected)
{
    // Stage 0 has events 0 to 2 and stage 1 has 0 and 1. In the second row event 1 is locked, and
    // the result is stage 1, event 0: the open event 2 is not tried. In the last row there is
    // nothing further, so the selection stays at 1, 1.
    const struct
    {
        int nStage;
        int nEvent;
        bool bNextLocked;
        int nStageAfter;
        int nEventAfter;
    } cases[] = {
        {0, 0, false, 0, 1},
        {0, 0, true, 1, 0},
        {0, 2, false, 1, 0},
        {1, 1, false, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nStage << "," << c.nEvent << (c.bNextLocked ? " locked" : ""));
        // Written for each case in both directions, because the cases share one theme and a lock
        // would otherwise carry over.
        m_pTheme->m_Stages[0]->m_Events[1]->m_bLocked = c.bNextLocked ? 1 : 0;
        Manager().SelectTheme(0);
        Manager().SelectStage(c.nStage);
        Manager().SelectEvent(c.nEvent);
        Menu().AdvanceToNextEvent();
        EXPECT_EQ(c.nStageAfter, Manager().m_nCurrentStage);
        EXPECT_EQ(c.nEventAfter, Manager().m_nCurrentEvent);
        // The advance must also update the menus' remembered selections, or the stage and event
        // screens would open on the old event.
        EXPECT_EQ(c.nStageAfter, Menu().StageSelectionOf(0));
        EXPECT_EQ(c.nEventAfter, Menu().EventSelectionOf(0, c.nStageAfter));
    }
}

TEST_F(GameMenuAdvanceTest, AScoreScreenLeftOnItsSecondLineForTheEventsAdvances)
{
    Manager().SelectTheme(0);
    Manager().SelectStage(0);
    Manager().SelectEvent(0);
    Enter(GMS_SCORE);
    Current()->m_nSelection = 1;
    Menu().SetState(GMS_EVENTS, 1);
    UpdateUntilSettled();
    EXPECT_EQ(1, Manager().m_nCurrentEvent);
}

} // namespace
} // namespace gui_test

namespace gui_test
{
namespace
{

TEST_F(GameMenuStatesTest, EscapeInPlayPausesWithItsSoundAndTheOverlayClockRunsAtTwiceTheFrameTime)
{
    Enter(GMS_PLAYING);
    // Both roots are brought to rest first, so that the checks below start from play with no clip
    // running.
    Menu().m_pFrontRoot->StopVideo(0);
    if (Menu().m_pPauseRoot)
        Menu().m_pPauseRoot->StopVideo(0);
    UpdateOnce();
    EXPECT_FALSE(Menu().IsMenuActive());
    EXPECT_TRUE(IsFrontEndPlaying());
    EXPECT_FALSE(GetControllerFrontEnd().IsInputBlocked());

    // The key is down for this one update only; UpdateOnce feeds no keys, so the pause is not
    // toggled again while the clock runs.
    BeginInput({VK_ESCAPE});
    Menu().Update();
    EndInput();
    EXPECT_EQ(1, m_Sounds.CountOf(186));
    EXPECT_EQ(GMS_PAUSE, Menu().m_eNextState);
    EXPECT_TRUE(Menu().IsPaused());
    EXPECT_TRUE(Menu().IsMenuActive());
    EXPECT_TRUE(GetControllerFrontEnd().IsInputBlocked());
    EXPECT_FALSE(IsFrontEndPlaying()) << "a menu is on its way";
    // The clock moves by 2/60 a step: it passes 2.0 in the 61st.
    for (int i = 0; i < 59; ++i)
        UpdateOnce();
    EXPECT_LT(Menu().m_fPauseClock, 2.0f);
    // Fifty-nine steps make about 1.97 and 61 make about 2.03. The 60th would land on 2.0 itself,
    // where rounding decides, so nothing is checked there.
    UpdateOnce();
    UpdateOnce();
    EXPECT_GT(Menu().m_fPauseClock, 2.0f);
}

TEST_F(GameMenuStatesTest, TheFrontEndReadsPlayingOnlyInTheEventState)
{
    for (enGameMenuState eState : {GMS_MAIN, GMS_LOADING, GMS_PLAYING, GMS_SCORE})
    {
        // Enter waits for the transition to end, so this reads states at rest; the Escape test
        // covers a change still on its way.
        Enter(eState);
        EXPECT_EQ(eState == GMS_PLAYING, IsFrontEndPlaying()) << eState;
    }
}

} // namespace
} // namespace gui_test

namespace gui_test
{
namespace
{

TEST_F(GameMenuStatesTest, AStageStartLoadsThenPlaysOnlyOnceTheTravelHasEndedInAStage)
{
    // Loading is marked as finished from the start, so that it cannot be what holds the game in
    // the loading state.
    Manager().SetLoadingStage(LOADING_DONE);
    Enter(GMS_EVENTS);
    // The sample catalogue is not loaded here: the map is missing, and its box is answered.
    Menu().StartStage(0);
    EXPECT_EQ(1, m_Sounds.CountOf(165));
    EXPECT_TRUE(Menu().m_pFrontRoot->m_bPlaying) << "the travel into the game";
    UpdateUntilSettled();
    EXPECT_EQ(GMS_LOADING, Menu().m_eState);
    Manager().m_nGameState = GAME_STATE_IN_STAGE;
    for (int updates = 0; updates < 600; ++updates)
    {
        UpdateOnce();
        // The video is looked at before the assertion because the update that ends the travel may
        // also be the one that asks for play. While it still runs, the next state must stay on
        // loading even though the game is already in a stage.
        if (!Menu().m_pFrontRoot->m_bPlaying)
            break;
        ASSERT_EQ(GMS_LOADING, Menu().m_eNextState) << "still travelling";
    }
    EXPECT_EQ(GMS_PLAYING, Menu().m_eNextState) << "the travel has ended";
    UpdateUntilSettled();
    EXPECT_EQ(GMS_PLAYING, Menu().m_eState);
}

} // namespace
} // namespace gui_test

namespace gui_test
{
namespace
{

// A score screen with three badges that records the tips asked of it.
class CBadgeMenu final : public CBaseMenu, public ITrophyBadges
{
public:
    void Open() override
    {
        Initialize(u"Badges");
        for (float x : {-0.2f, 0.0f, 0.2f})
        {
            CGUILayer* pBadge = CGUILayer::Create();
            pBadge->SetTransform(D3DXVECTOR3(x, 0.1f, 0.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f),
                                 kGUIReferenceWidth, kGUIReferenceHeight, 0);
            // The layer goes into two lists: m_Badges is what the trophy cursor walks, in order
            // from left to right, and m_OwnedLayers hands it to the menu.
            m_Badges.Add(pBadge);
            m_OwnedLayers.Add(pBadge);
        }
    }
    int Update() override { return m_bAccepted; }
    void ShowTrophyInfo(int nIndex) override { m_AskedTips.push_back(nIndex); }
    const DynArray<CGUILayer*>* GetTrophyBadges() override { return &m_Badges; }

    DynArray<CGUILayer*> m_Badges;
    std::vector<int> m_AskedTips;
};

CBaseMenu* MakeBadgeMenu(int)
{
    return new CBadgeMenu();
}

TEST_F(GameMenuStatesTest, FourPressesOfXVisitThreeBadgesAndRestAndTheMouseSendsTheCursorToRest)
{
    // Replaces the fixture's maker for this state only, and must come before Enter, which builds
    // the menu. TearDown clears it with the rest.
    SetMenuMaker(GMS_SCORE, &MakeBadgeMenu);
    Enter(GMS_SCORE);
    auto* pMenu = dynamic_cast<CBadgeMenu*>(Menu().m_pMenu);
    ASSERT_NE(nullptr, pMenu);
    Manager().m_bPadInputMode = 1;
    std::vector<int> visited;
    for (int press = 0; press < 4; ++press)
    {
        // Each press is followed by an update with the button up, so that four separate presses
        // are seen. The cursor goes 0, 1, 2 and then -1 for rest, and a tip is asked for only on
        // the three badges.
        Manager().m_MergedPad.wPressed = 0x4000;
        Menu().UpdateTrophyCursor();
        visited.push_back(Menu().m_nTrophyCursor);
        Manager().m_MergedPad.wPressed = 0;
        Menu().UpdateTrophyCursor();
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, -1}), visited);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), pMenu->m_AskedTips);

    Manager().m_MergedPad.wPressed = 0x4000;
    Menu().UpdateTrophyCursor();
    // The button is released before the switch to the mouse, so the return to -1 comes from the
    // input mode and not from another press.
    Manager().m_MergedPad.wPressed = 0;
    ASSERT_EQ(0, Menu().m_nTrophyCursor);
    Manager().m_bPadInputMode = 0;
    Menu().UpdateTrophyCursor();
    EXPECT_EQ(-1, Menu().m_nTrophyCursor);
}

TEST_F(GameMenuStatesTest, ATipShownTwiceStartsFromTransparentEachTime)
{
    Enter(GMS_MAIN);
    for (int shown = 0; shown < 2; ++shown)
    {
        Menu().ShowTrophyTip(D3DXVECTOR3(0.0f, 0.0f, 0.0f), String("Tip"));
        ASSERT_NE(nullptr, Menu().m_pTipLayer);
        EXPECT_EQ(0u, Menu().m_pTipLayer->GetColor() >> 24) << shown;
        // Six updates at 60 a second make 0.1 s, twice the fade time. The second round therefore
        // starts from an opaque layer and shows that the alpha, the top byte of the colour, is set
        // back to 0.
        for (int i = 0; i < 6; ++i)
            Menu().m_pTipLayer->Update();
        EXPECT_EQ(0xFFu, Menu().m_pTipLayer->GetColor() >> 24) << "faded in within 0.05 s";
    }
    EXPECT_EQ(2, m_Sounds.CountOf(182));
}

} // namespace
} // namespace gui_test
