// The world choice and the stage menu over the sample catalogue and a fresh profile (null device): the
// world cards and locked worlds, an announced world's unlock, the stage grid's progress boxes, the event
// view's cards reachable by keys and mouse with each card's sound by type, a locked event refused, the
// mini leaderboard opening the event's board, and the texts of the event information.
#include "powder/GUI/StagesMenu.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/Templates/String.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameTheme.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/App/UserInfo.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/StagesMenuParts.h"
#include "powder/GUI/ThemeMenu.h"
#include "powder/Scene/GameMode.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/game/ScriptedUserManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace gui_test
{
namespace
{

// Heard when an announced world opens; the unlock test uses it both to find the frame of the
// unlock and to prove that it happens once.
constexpr int kSoundThemeOpened = 208;

TEST(StagesMenuText, EventInformationNumbers)
{
    struct TCase
    {
        int nType;
        int nTarget;
        const char* pszText;
    };
    // Type 50 drops the rest below a thousand: 999999 is 999K and doesn't round up to 1000K, and
    // from 1000000 on the text has one decimal and an M. A target of 0 there gives words instead
    // of a number. Types 30 and 40 get the same 1234, but just the first separates the thousands.
    const TCase targets[] = {
        {50, 0, "Complete Level"}, {50, 999999, "999K"}, {50, 1000000, "1.0M"}, {50, 2500000, "2.5M"},
        {60, 25000, "25K"},        {30, 1234, "1,234"},  {20, 12, "12"},        {40, 1234, "1234"},
    };
    for (const TCase& c : targets)
        EXPECT_STREQ(c.pszText, StarTargetText(c.nType, c.nTarget).c_str()) << c.nType << " " << c.nTarget;
    // The time is in milliseconds: 125000 is 125 seconds, 2 minutes and 5, and the seconds keep
    // two digits.
    EXPECT_STREQ("2:05", BestTimeText(125000).c_str());
    EXPECT_STREQ("0:00", BestTimeText(0).c_str());
    String score;
    score.SetNumberWithCommas(1234567);
    EXPECT_STREQ("1,234,567", score.c_str());
    EXPECT_FLOAT_EQ(0.05f, SecondResultLineOffset(1) - SecondResultLineOffset(0))
        << "French starts further right";
}

TEST(StagesMenuText, ProgressBoxesAreTenthsOfTheProgressAndNoneWithoutAny)
{
    using stages_menu::ProgressBoxCount;
    // With nothing possible the count is 0 even if something was earned, so there is no division
    // by zero.
    EXPECT_EQ(0, ProgressBoxCount(0, 0));
    EXPECT_EQ(0, ProgressBoxCount(7, 0));
    EXPECT_EQ(5, ProgressBoxCount(10, 20));
    // 19 of 20 is 9.5 tenths and gives 9 boxes: the tenth appears only for complete progress. 1 of
    // 3 likewise drops from 3.3 to 3.
    EXPECT_EQ(9, ProgressBoxCount(19, 20));
    EXPECT_EQ(10, ProgressBoxCount(20, 20));
    EXPECT_EQ(3, ProgressBoxCount(1, 3));
}

TEST(StagesMenuText, EventCardsPastTheFifthGoOneRowLower)
{
    using stages_menu::EventCardPosition;
    // Indices count from 0, so the sixth card is index 5. It shares its x with index 2 and lies
    // more than 0.3 below index 4, as y grows upwards.
    EXPECT_FLOAT_EQ(0.585f, EventCardPosition(1).y);
    EXPECT_FLOAT_EQ(0.77f, EventCardPosition(4).x);
    EXPECT_FLOAT_EQ(EventCardPosition(2).x, EventCardPosition(5).x);
    EXPECT_LT(EventCardPosition(5).y, EventCardPosition(4).y - 0.3f);
}

// Runs the world and stage menus over the sample catalogue with an empty profile in place of the
// manager's. Stages and Themes look at the same current menu and give null when the other one is
// shown.
class StageMenusTest : public GUITest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        Menu().LoadAssets();
        Manager().LoadCatalogue();
        // Several tests use the world at index 2, so fewer than three worlds would make them read
        // past the list.
        ASSERT_GE(Manager().m_Themes.GetSize(), 3);
        m_pSavedProfile = Manager().m_pUserInformation;
        Manager().m_pUserInformation = &m_Profile;
        // Has to follow the change of profile: the progress and the locks the tests rely on are
        // those of the fresh profile.
        Manager().UpdateProgress();
        Menu().m_bCursorShown = 0;
    }
    void TearDown() override
    {
        // The menu goes first, while m_Profile, which it was showing, is still the manager's
        // profile and still alive.
        Menu().Reset();
        Manager().m_pUserInformation = m_pSavedProfile;
        GUITest::TearDown();
    }
    void Enter(int nState)
    {
        Menu().SetState(nState, 1);
        // Waits for the transition and for the front root's travel, since the menus don't take
        // keys before both are over. 600 frames are the limit.
        for (int i = 0; i < 600 && (Menu().m_bTransition || Menu().m_pFrontRoot->m_bPlaying); ++i)
            MenuFrame();
        // A failure here leaves just this helper and not the test that called it, so the tests
        // check the menu pointer or its mode themselves.
        ASSERT_EQ(nState, Menu().GetState());
    }
    CStagesMenu* Stages() const { return dynamic_cast<CStagesMenu*>(Menu().m_pMenu); }
    CThemeMenu* Themes() const { return dynamic_cast<CThemeMenu*>(Menu().m_pMenu); }
    void UntilFirstEventSelected()
    {
        // The selected event is negative until the event view is ready to be used, so keys sent
        // before that would have no card to act on.
        for (int i = 0; i < 600 && Stages()->GetSelectedEvent() < 0; ++i)
            MenuFrame();
        ASSERT_GE(Stages()->GetSelectedEvent(), 0);
    }
    // Counts the plays since the recording began, so sounds from entering the menu are included
    // unless the test clears them.
    int Played(int nSound) const
    {
        const auto ids = m_Sounds.PlayedIds();
        return static_cast<int>(std::count(ids.begin(), ids.end(), nSound));
    }

    CUserInformation m_Profile;
    IUserInformation* m_pSavedProfile = nullptr;
};

TEST_F(StageMenusTest, ALockedWorldIsRefusedWithAMessageAndTheMenuStays)
{
    Enter(GMS_THEMES);
    ASSERT_NE(nullptr, Themes());
    EXPECT_EQ(3, Themes()->m_Lines.GetSize());
    const int locked = 2;
    // Guards the test's premise: were the third world open, Enter would rightly leave the menu and
    // the checks below would say nothing.
    ASSERT_TRUE(Manager().m_Themes[locked]->m_bLocked);
    Themes()->m_nSelection = locked;
    PressInMenus(VK_RETURN);
    EXPECT_TRUE(Menu().m_bMessageBoxOpen);
    // The next state is still the world choice, so the refusal didn't start a transition behind
    // the message.
    EXPECT_EQ(GMS_THEMES, Menu().GetNextState());
}

TEST_F(StageMenusTest, TwoWorldsGiveTwoLinesButEveryCardIsBuilt)
{
    // Kept by the test while it is out of the list, and added again at the end so that the
    // catalogue is whole for TearDown.
    CGameTheme* pThird = Manager().m_Themes[2];
    Manager().m_Themes.RemoveAt(2);
    Enter(GMS_THEMES);
    EXPECT_EQ(2, Themes()->m_Lines.GetSize());
    EXPECT_EQ(2, Themes()->m_ItemLayers.GetSize());
    // The lines and item layers follow the number of worlds, whereas the cards number kThemeCards
    // whatever the catalogue holds.
    for (int i = 0; i < CThemeMenu::kThemeCards; ++i)
        EXPECT_NE(nullptr, Themes()->GetCard(i)) << i;
    // The menu built for two worlds is dropped before the list changes under it.
    Menu().Reset();
    Manager().m_Themes.Add(pThird);
}

TEST_F(StageMenusTest, AnAnnouncedWorldShowsItsClosedLookThenUnlocksOnceBeforeInputCounts)
{
    // Set before entering because the menu takes the announcement over as it opens: it becomes the
    // pending unlock, and the field returns to kNoNotification so that it isn't announced twice.
    Menu().m_nUnlockedTheme = 1;
    Enter(GMS_THEMES);
    ASSERT_EQ(1, Themes()->GetPendingUnlockTheme());
    EXPECT_EQ(IGameMenu::kNoNotification, Menu().m_nUnlockedTheme);
    // The front root rests in the worlds' view, as after the travel from the main menu.
    Menu().m_pFrontRoot->PlayVideoSegment(1, 0);
    // Selects another world than the announced one. The key must have no effect yet, and the
    // selection of 1 found later is then the unlock's own doing.
    Themes()->m_nSelection = 0;
    PressInMenus(VK_RETURN);
    EXPECT_EQ(GMS_THEMES, Menu().GetNextState()) << "no input while the unlock is due";
    int nUnlockFrame = -1;
    for (int i = 0; i < 600 && nUnlockFrame < 0; ++i)
    {
        MenuFrame();
        if (Played(kSoundThemeOpened) > 0)
            nUnlockFrame = i;
    }
    ASSERT_GE(nUnlockFrame, 0);
    // The frame that plays the sound also finishes the unlock: nothing is pending any more, and
    // both selection and banner have moved to the opened world.
    EXPECT_EQ(-1, Themes()->GetPendingUnlockTheme());
    EXPECT_EQ(1, Themes()->m_nSelection);
    EXPECT_EQ(1, Themes()->GetShownBanner());
    // Five more seconds, in which a second unlock would raise the count above 1.
    for (int i = 0; i < 300; ++i)
        MenuFrame();
    EXPECT_EQ(1, Played(kSoundThemeOpened));
}

TEST_F(StageMenusTest, StageBoxesShowTheEarnedTenths)
{
    Enter(GMS_STAGES);
    ASSERT_NE(nullptr, Stages());
    ASSERT_GE(Stages()->GetStageCount(), 2);
    const CUserStagePerformance* pRecord = m_Profile.GetStageRecord(0, 0);
    ASSERT_NE(nullptr, pRecord);
    // The expected number comes from the profile's own record by the rule tested above, so the
    // test holds whatever the sample catalogue makes possible.
    EXPECT_EQ(stages_menu::ProgressBoxCount(pRecord->ProgressEarned, pRecord->ProgressPossible),
              Stages()->CountGreenBoxes(0));
    // Three seconds for the cards to come in; the boxes are checked as drawn after that and not on
    // entering.
    for (int i = 0; i < 180; ++i)
        MenuFrame();
    EXPECT_TRUE(Stages()->AreBoxesDrawn(0));
    EXPECT_TRUE(Stages()->GetStageCards()[0]->GetChild(0)->m_bVisible);
}

TEST_F(StageMenusTest, EveryEventCardOfTheSevenEventStageIsReachedByKeysAndByMouse)
{
    Enter(GMS_STAGES);
    PressInMenus(VK_RETURN);
    ASSERT_TRUE(Stages()->IsEventMode());
    UntilFirstEventSelected();
    const int events = Stages()->GetEventCards().GetSize();
    ASSERT_EQ(7, events);

    // A search over the cards: frontier holds the cards whose four keys are still to be tried,
    // reached the ones seen so far. It ends when no key leads to a new card.
    std::set<int> reached{Stages()->GetSelectedEvent()};
    std::vector<int> frontier{Stages()->GetSelectedEvent()};
    while (!frontier.empty())
    {
        const int from = frontier.back();
        frontier.pop_back();
        for (int key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN})
        {
            // Each key is tried from the same card, so the selection is put back first, and a
            // frame lets the menu take it over before the key arrives.
            Stages()->m_nSelection = from;
            MenuFrame();
            PressInMenus(key);
            const int to = Stages()->GetSelectedEvent();
            // The second member is true just for a card not seen before, so each card enters the
            // frontier once and the loop terminates.
            if (reached.insert(to).second)
                frontier.push_back(to);
        }
    }
    EXPECT_EQ(static_cast<std::size_t>(events), reached.size()) << "by keys";

    Menu().m_bCursorShown = 1;
    std::set<int> clicked;
    for (int i = 0; i < events; ++i)
    {
        float afMin[2] = {};
        float afMax[2] = {};
        // The click goes to the middle of the card's rectangle on the screen, so it doesn't depend
        // on the layout's numbers.
        Stages()->GetEventCards()[i]->GetScreenRect(afMin, afMax);
        const int x = static_cast<int>((afMin[0] + afMax[0]) / 2.0f);
        const int y = static_cast<int>((afMin[1] + afMax[1]) / 2.0f);
        // Hover, press and release get a frame each: the menu looks at the pointer once a frame
        // and would miss a press and release within one.
        Pointer(x, y, false);
        MenuFrame();
        Pointer(x, y, true);
        MenuFrame();
        Pointer(x, y, false);
        MenuFrame();
        clicked.insert(Stages()->GetSelectedEvent());
    }
    EXPECT_EQ(static_cast<std::size_t>(events), clicked.size()) << "by mouse";
}

// Starting an open event is the walk's part (FrontEndWalkTest): it loads the level.
TEST_F(StageMenusTest, ALockedEventIsRefusedWithAMessage)
{
    Enter(GMS_EVENTS);
    ASSERT_TRUE(Stages()->IsEventMode());
    UntilFirstEventSelected();
    const CGameStage* pStage = Manager().GetCurrentStage();
    // Finds the first locked event; -1 means none so far and keeps the loop going.
    int locked = -1;
    for (int i = 0; i < pStage->m_Events.GetSize() && locked < 0; ++i)
        locked = pStage->m_Events[i]->m_bLocked ? i : -1;
    ASSERT_GE(locked, 0) << "a fresh profile has locked events";

    Stages()->m_nSelection = locked;
    MenuFrame();
    // Makes sure that the menu accepted the locked card as its selection; otherwise Enter would
    // act on another event.
    ASSERT_EQ(locked, Stages()->GetSelectedEvent());
    for (int i = 0; i < 30; ++i)
        MenuFrame();
    PressInMenus(VK_RETURN);
    EXPECT_TRUE(Menu().m_bMessageBoxOpen);
    EXPECT_EQ(GMS_EVENTS, Menu().GetNextState());
}

TEST_F(StageMenusTest, EachEventCardComesInWithTheSoundOfItsType)
{
    Enter(GMS_EVENTS);
    // Four seconds, enough for the cards to have come in and played their sounds.
    for (int i = 0; i < 240; ++i)
        MenuFrame();
    // Training 207, Master Shots 205, Freestyle and Combo Rush 206; the other types come in silently.
    const std::map<int, int> soundOfType = {{10, 207}, {20, 205}, {30, 206}, {50, 206}};
    // Starts with every sound at 0, so that a sound no event of the stage asks for is still
    // visited below, where it fails the test instead of going untested.
    std::map<int, int> expected = {{205, 0}, {206, 0}, {207, 0}};
    const CGameStage* pStage = Manager().GetCurrentStage();
    ASSERT_NE(nullptr, pStage);
    int silent = 0;
    for (const CGameLevelData* pEvent : pStage->m_Events)
    {
        const auto found = soundOfType.find(pEvent->m_nTargetType);
        if (found == soundOfType.end())
            ++silent;
        else
            ++expected[found->second];
    }
    // Without an event of a silent type the stage couldn't show that such cards add no sound to
    // the three counts.
    ASSERT_GT(silent, 0) << "the sample stage holds an event of another type";
    for (const auto& [sound, count] : expected)
    {
        ASSERT_GT(count, 0) << sound;
        EXPECT_EQ(count, Played(sound)) << "sound " << sound;
    }
}

// A card shows the kind of play of its event: the unnumbered event (type 4) plays as a training and
// shows the training card; before, it asked for type slot 0, which holds no clip.
TEST_F(StageMenusTest, EachEventCardShowsTheClipOfTheModeItPlaysIn)
{
    Enter(GMS_EVENTS);
    for (int i = 0; i < 240; ++i)
        MenuFrame();
    auto* pStages = dynamic_cast<CStagesMenu*>(Menu().m_pMenu);
    const CGameStage* pStage = Manager().GetCurrentStage();
    ASSERT_NE(nullptr, pStages);
    ASSERT_NE(nullptr, pStage);
    // Card i belongs to event i; the loop below indexes both lists together and needs them to be
    // equally long.
    ASSERT_EQ(pStage->m_Events.GetSize(), pStages->GetEventCards().GetSize());
    bool unnumbered = false;
    for (int i = 0; i < pStage->m_Events.GetSize(); ++i)
    {
        const int type = pStage->m_Events[i]->m_nTargetType;
        unnumbered = unnumbered || type == 4;
        // The card plays an instance of the type's clip, which names the clip's file.
        const CVideoWrapper* pCard = pStages->GetEventCards()[i]->m_pVideo;
        // GetEventTypeVideo gives the address of the mode's slot, and the slot may be empty, hence
        // the null check before the name is read.
        const CVideoWrapper* pTypeClip = *Menu().GetEventTypeVideo(GameModeOf(type));
        ASSERT_NE(nullptr, pCard) << "event " << i << " of type " << type;
        ASSERT_NE(nullptr, pTypeClip) << "event " << i << " of type " << type;
        EXPECT_EQ(std::string(pTypeClip->GetName().c_str()), std::string(pCard->GetName().c_str()))
            << "event " << i << " of type " << type;
    }
    // Without an event of type 4 in the stage, the loop would pass without having tried the case
    // this test is for.
    EXPECT_TRUE(unnumbered) << "the sample stage holds an unnumbered event";
}

// The mini leaderboard beside the event cards: a click on it opens the leaderboards on the selected
// event's board among friends, and the leaderboards come back to the event view through the history; a
// training event has no board.
class MiniLeaderboardTest : public StageMenusTest
{
protected:
    void SetUp() override
    {
        StageMenusTest::SetUp();
        // Swapped before the event view opens, so the view's requests for the board go to the
        // scripted manager from the beginning.
        m_pPreviousUsers = SetUserManager(&m_Users);
        Enter(GMS_EVENTS);
        UntilFirstEventSelected();
    }
    void TearDown() override
    {
        SetUserManager(m_pPreviousUsers);
        StageMenusTest::TearDown();
    }
    // The board's first page answered and shown for the selected event.
    void Settle()
    {
        // A little over a second passes first, so that the panel has asked for its board by the
        // time the answer is given; the three frames after it let the two rows be taken in.
        for (int i = 0; i < 70; ++i)
            MenuFrame();
        m_Users.Answer({BoardRow(3, 1, 900), BoardRow(7, 2, 800)}, 2);
        for (int i = 0; i < 3; ++i)
            MenuFrame();
    }
    void ClickPanel()
    {
        // A point inside the mini leaderboard. Press and release each get their own frame so that
        // they count as one click.
        Pointer(1000, 600, true);
        MenuFrame();
        Pointer(1000, 600, false);
        MenuFrame();
    }

    CScriptedUserManager m_Users;
    IUserManager* m_pPreviousUsers = nullptr;
};

TEST_F(MiniLeaderboardTest, AClickOpensTheLeaderboardsAndTheHistoryLeadsBackToTheEvents)
{
    const CGameStage* pStage = Manager().GetCurrentStage();
    ASSERT_EQ(0, Stages()->GetSelectedEvent());
    // The next check needs an event with a board, and a training event has none.
    ASSERT_NE(CGameLevelData::kTrainingType, pStage->m_Events[0]->m_nTargetType);
    Settle();
    // No request may still be running, so that the board and filter read after the click are those
    // the leaderboards screen asked for.
    ASSERT_TRUE(Menu().m_LeaderboardReader.IsIdle());
    ClickPanel();
    EXPECT_EQ(GMS_LEADERBOARDS, Menu().GetNextState());
    // Exactly one entry, the event view, is what Back from the leaderboards will return to.
    ASSERT_EQ(1, Menu().m_History.GetSize());
    EXPECT_EQ(GMS_EVENTS, Menu().m_History[0]);
    // The leaderboards screen opened at once on the event's board among friends.
    EXPECT_EQ(FindLeaderboardIndex(Manager().m_nCurrentTheme, Manager().m_nCurrentStage, 0),
              Menu().m_LeaderboardReader.GetWantedBoard());
    EXPECT_EQ(2u, Menu().m_LeaderboardReader.GetWantedFilter()) << "among friends";
}

TEST_F(MiniLeaderboardTest, ATrainingEventHasNoBoardToOpen)
{
    const CGameStage* pStage = Manager().GetCurrentStage();
    int training = -1;
    for (int i = 0; i < pStage->m_Events.GetSize() && training < 0; ++i)
        training = pStage->m_Events[i]->m_nTargetType == CGameLevelData::kTrainingType ? i : -1;
    ASSERT_GE(training, 0);
    Stages()->m_nSelection = training;
    Settle();
    // Settle also gave the menu frames to take the new selection; had it fallen back to another
    // event, the click would test the wrong one.
    ASSERT_EQ(training, Stages()->GetSelectedEvent());
    ClickPanel();
    EXPECT_EQ(GMS_EVENTS, Menu().GetNextState());
    // A refused click must not leave an entry behind either, or a later Back would lead to the
    // event view once too often.
    EXPECT_TRUE(Menu().m_History.IsEmpty());
}

} // namespace
} // namespace gui_test
