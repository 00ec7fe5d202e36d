// The DrobbleTV leaderboards screen on the null device over a small catalogue and a scripted user
// manager: which board it opens on, Right and Left over events and stages (a training-only stage
// passed over, a stage of five playable events kept to four icons), the first page around the player,
// the double click that asks for a clip, and a download that fails without starting a replay; and what
// the screen draws, read off the menu texts' record: wide ranks, the retrieving dots, the empty-board
// texts by filter, the views board in hundreds, a clip of another level version, the dimmed screen and
// the board picture's slide.

#include "powder/GUI/LeaderboardsTVMenu.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Localization/LocalizedStringIds.h"
#include "platform/win32/VirtualKeys.h"
#include "platform/xinput/XInput.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameSettings.h"
#include "powder/App/GameTheme.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/App/UserInformation.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/GUI/ClipPlaybackOverlay.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"
#include "powder/Scene/GameScene.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/game/RecordingAppServices.h"
#include "testkit/game/ScriptedUserManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gui_test
{
namespace
{

constexpr std::uint32_t kLevelCRC = 0x1234u;

class LeaderboardsTVMenuTest : public GUITest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        Menu().LoadAssets();
        m_pTheme = new CGameTheme(String("Part"));
        // Stage 0: training, Master Shots, Freestyle; stage 1: training only; stage 2: five playable.
        AddStage({10, 20, 30});
        AddStage({10});
        AddStage({20, 30, 40, 50, 20});
        Manager().m_Themes.Add(m_pTheme);
        Manager().m_nCurrentTheme = Manager().m_nCurrentStage = Manager().m_nCurrentEvent = 0;
        ClearLeaderboardInfos();
        InitLeaderboardInfos();
        for (int s = 0; s < m_pTheme->m_Stages.GetSize(); ++s)
        {
            for (int e = 0; e < m_pTheme->m_Stages[s]->m_Events.GetSize(); ++e)
                FindLeaderboardInfo(0, s, e);
        }
        m_pPreviousUsers = SetUserManager(&m_Users);
        m_pPreviousProfile = Manager().m_pUserInformation;
        Manager().m_pUserInformation = &m_Profile;
        m_nLastBoard = gGameSettings.LastLBID;
        gGameSettings.LastLBID = -1;
    }
    void TearDown() override
    {
        m_pScreen.reset();
        gGameSettings.LastLBID = m_nLastBoard;
        Manager().m_pUserInformation = m_pPreviousProfile;
        SetUserManager(m_pPreviousUsers);
        ClearLeaderboardInfos();
        Manager().m_Themes.RemoveAll();
        delete m_pTheme;
        GUITest::TearDown();
    }
    void AddStage(const std::vector<int>& types)
    {
        const String nowhere = (m_World.Root() / "no-worlds/").string().c_str();
        auto* pStage = new CGameStage(m_pTheme, String("Stage"), nowhere);
        for (int nType : types)
        {
            auto* pEvent = new CGameLevelData();
            pEvent->m_nTargetType = nType;
            pEvent->m_dwLevelCRC32 = kLevelCRC;
            pStage->m_Events.Add(pEvent);
        }
        m_pTheme->m_Stages.Add(pStage);
    }
    CLeaderboardsTVMenu& OpenScreen()
    {
        m_pScreen = std::make_unique<CLeaderboardsTVMenu>();
        m_pScreen->Open();
        return *m_pScreen;
    }
    // Game updates of the screen with the keys held, each drawn once.
    void StepScreen(int n = 1, const std::vector<int>& keys = {})
    {
        for (int i = 0; i < n; ++i)
        {
            BeginInput(keys);
            m_pScreen->Update();
            EndInput();
            BeginFrame();
            m_pScreen->Render(1.0f);
            EndFrame();
        }
    }
    void Press(int nKey)
    {
        StepScreen(1, {nKey});
        StepScreen(1);
    }
    int Board() const { return Menu().m_LeaderboardReader.GetWantedBoard(); }
    // Reads go out once the selection has rested a second; the scripted service answers the oldest
    // read not yet answered.
    void AnswerNextRead(std::vector<TStatsRowValues> rows, std::uint32_t dwTotal)
    {
        for (int i = 0; i < 150 && m_Users.m_Reads.size() <= m_nAnswered; ++i)
            StepScreen();
        ASSERT_GT(m_Users.m_Reads.size(), m_nAnswered) << "no read went out";
        m_AnsweredRead = m_Users.m_Reads[m_nAnswered];
        ++m_nAnswered;
        m_Users.Answer(std::move(rows), dwTotal);
        StepScreen(3);
    }
    static std::vector<TStatsRowValues> Ranks(std::uint32_t dwFirst, std::uint32_t dwCount,
                                              std::int64_t nClip = 0)
    {
        std::vector<TStatsRowValues> rows;
        for (std::uint32_t r = dwFirst; r < dwFirst + dwCount; ++r)
            rows.push_back(BoardRow(100 + r, r, 1000 - r, kLevelCRC, nClip));
        return rows;
    }

    CGameTheme* m_pTheme = nullptr;
    CScriptedUserManager m_Users;
    CRecordingProfile m_Profile;
    IUserManager* m_pPreviousUsers = nullptr;
    IUserInformation* m_pPreviousProfile = nullptr;
    int m_nLastBoard = -1;
    // One frame of the screen at that display alpha; the texts it drew, in order.
    std::vector<TMenuTextRecord> DrawnTexts(float fAlpha = 1.0f)
    {
        std::vector<TMenuTextRecord> texts;
        RecordMenuTextsInto(&texts);
        BeginFrame();
        m_pScreen->Render(fAlpha);
        EndFrame();
        RecordMenuTextsInto(nullptr);
        return texts;
    }
    static const TMenuTextRecord* Find(const std::vector<TMenuTextRecord>& texts, const std::string& what)
    {
        const auto it = std::find_if(texts.begin(), texts.end(),
                                     [&what](const TMenuTextRecord& t) { return t.text == what; });
        return it == texts.end() ? nullptr : &*it;
    }
    static bool Drawn(const std::vector<TMenuTextRecord>& texts, const std::string& what)
    {
        return Find(texts, what) != nullptr;
    }
    // The screen on an event board of stage 0 under the filter, its event the game's selection.
    CLeaderboardsTVMenu& OpenEventBoard(std::uint32_t dwFilter = kReaderFilterWorld)
    {
        Menu().m_nLeaderboardBoard = 4;
        Menu().m_nLeaderboardFilter = static_cast<int>(dwFilter);
        Manager().SelectTheme(0);
        Manager().SelectStage(0);
        Manager().SelectEvent(1);
        return OpenScreen();
    }

    std::unique_ptr<CLeaderboardsTVMenu> m_pScreen;
    std::size_t m_nAnswered = 0;
    CScriptedUserManager::TRead m_AnsweredRead{};
};

TEST_F(LeaderboardsTVMenuTest, OpensOnThePendingBoardOnceThenTheLastBoardThenTheFirstEventBoard)
{
    Menu().m_nLeaderboardBoard = 4;
    Menu().m_nLeaderboardFilter = static_cast<int>(kReaderFilterFriends);
    OpenScreen();
    EXPECT_EQ(4, Board());
    EXPECT_EQ(kReaderFilterFriends, Menu().m_LeaderboardReader.GetWantedFilter());
    EXPECT_EQ(-1, Menu().m_nLeaderboardBoard) << "the pending board is used once";
    EXPECT_EQ(static_cast<int>(kReaderFilterNone), Menu().m_nLeaderboardFilter);

    struct TCase
    {
        int nLastBoard;
        int nOpened;
        const char* pszWhat;
    };
    // The catalogue holds boards 0 .. 11: the usual default (24) is missing.
    const TCase cases[] = {
        {5, 5, "the last board shown"},
        {-1, 3, "nothing remembered: the first event board"},
        {999, 3, "a last board past the catalogue"},
    };
    for (const TCase& c : cases)
    {
        gGameSettings.LastLBID = c.nLastBoard;
        OpenScreen();
        EXPECT_EQ(c.nOpened, Board()) << c.pszWhat;
        EXPECT_EQ(kReaderFilterWorld, Menu().m_LeaderboardReader.GetWantedFilter()) << c.pszWhat;
        EXPECT_EQ(c.nOpened, gGameSettings.LastLBID) << c.pszWhat;
    }
}

TEST_F(LeaderboardsTVMenuTest, RightAndLeftWalkThePlayableEventsAndPassOverATrainingOnlyStage)
{
    Menu().m_nLeaderboardBoard = 4;
    Menu().m_nLeaderboardFilter = static_cast<int>(kReaderFilterWorld);
    CLeaderboardsTVMenu& screen = OpenScreen();
    // Boards: stage 0 events 0-2 are 3-5, stage 1's training event 6, stage 2's events 7-11.
    const std::vector<int> right = {5, 7, 8, 9, 10, 4};
    for (int nExpected : right)
    {
        Press(VK_RIGHT);
        EXPECT_EQ(nExpected, Board()) << "Right";
        EXPECT_EQ(nExpected, gGameSettings.LastLBID);
    }
    Press(VK_LEFT);
    EXPECT_EQ(11, Board()) << "Left from the first playable event wraps to the last stage's last event";
    int nIcons = 0;
    for (const CGUILayer* pIcon : screen.m_apEventIcons)
        nIcons += pIcon ? 1 : 0;
    EXPECT_EQ(4, nIcons) << "five playable events keep four icons";
    Press(VK_LEFT);
    EXPECT_EQ(10, Board());
    EXPECT_EQ(2, Manager().m_nCurrentStage) << "the board's event is the game's selection";
    EXPECT_EQ(3, Manager().m_nCurrentEvent);
}

// The board arrows walk the three global boards and the stages as one ring: Right from the last global
// board goes to the first stage, past the last stage back to board 0; Left the other way. A stage of
// training events only is passed over; the event in a stage is the first of the current event's kind
// (Freestyle here: the stage's first Freestyle).
TEST_F(LeaderboardsTVMenuTest, TheBoardArrowsRingTheGlobalBoardsAndTheStages)
{
    Manager().SelectTheme(0);
    Manager().SelectStage(0);
    Manager().SelectEvent(2);
    Menu().m_nLeaderboardBoard = 0;
    Menu().m_nLeaderboardFilter = static_cast<int>(kReaderFilterWorld);
    CLeaderboardsTVMenu& screen = OpenScreen();
    ASSERT_EQ(0, Board());
    Menu().m_bCursorShown = 1;
    // The base menu activates the arrow item (a click or the pad's A on it).
    const auto activate = [&](int nItem)
    {
        screen.m_nSelection = nItem;
        screen.m_bAccepted = 1;
        StepScreen();
        StepScreen();
    };
    // Boards: stage 0 events 0-2 are 3-5 (5 Freestyle), stage 1's training event 6, stage 2's events
    // 7-11 (8 its first Freestyle).
    struct TCase
    {
        int nItem;
        std::vector<int> walk;
    };
    const TCase cases[] = {
        {LBTV_ITEM_ARROW_RIGHT, {1, 2, 5, 8, 0}},
        {LBTV_ITEM_ARROW_LEFT, {8, 5, 2, 1, 0}},
    };
    for (const TCase& c : cases)
    {
        for (int nExpected : c.walk)
        {
            activate(c.nItem);
            EXPECT_EQ(nExpected, Board()) << (c.nItem == LBTV_ITEM_ARROW_RIGHT ? "right" : "left");
            EXPECT_EQ(nExpected, gGameSettings.LastLBID);
            EXPECT_EQ(0, screen.m_bAccepted) << "the arrow takes the activation";
        }
    }
}

TEST_F(LeaderboardsTVMenuTest, MyScoreOpensAroundThePlayersRank)
{
    Menu().m_nLeaderboardBoard = 4;
    Menu().m_nLeaderboardFilter = static_cast<int>(kReaderFilterMyScore);
    CLeaderboardsTVMenu& screen = OpenScreen();
    AnswerNextRead({BoardRow(m_Users.m_qwUser, 120, 500, kLevelCRC)}, 500);
    ASSERT_EQ("around", m_AnsweredRead.sKind) << "the player's own place is looked up first";
    AnswerNextRead(Ranks(70, 100), 500);
    ASSERT_EQ("rank", m_AnsweredRead.sKind);
    EXPECT_EQ(70u, m_AnsweredRead.dwStartRank) << "50 ranks above the player";
    StepScreen(2);
    EXPECT_EQ(116, screen.m_nPageTop);
    EXPECT_EQ(120, screen.m_nPageTop + screen.m_nCursorRow);
}

TEST_F(LeaderboardsTVMenuTest, ADoubleClickOnOneRowAsksForItsClipAndAMoveBetweenCancelsIt)
{
    Menu().m_nLeaderboardBoard = 4;
    Menu().m_nLeaderboardFilter = static_cast<int>(kReaderFilterWorld);
    Manager().SelectTheme(0);
    Manager().SelectStage(0);
    Manager().SelectEvent(1);
    CLeaderboardsTVMenu& screen = OpenScreen();
    AnswerNextRead(Ranks(1, 30, 55), 30);
    ASSERT_EQ(1, screen.m_nPageTop);
    ASSERT_EQ(1, Menu().m_LeaderboardReader.IsIdle());
    const int nRow1 = 172 + 25 + 12;
    const int nRow2 = nRow1 + 25;
    // The pointer rests on the row for an update before each press, as a hand moves it there.
    auto click = [this](int y)
    {
        Pointer(600, y, false);
        StepScreen();
        Pointer(600, y, true);
        StepScreen();
        Pointer(600, y, false);
        StepScreen();
    };
    click(nRow1);
    EXPECT_EQ(1, screen.m_nCursorRow) << "a press moves the cursor";
    Pointer(600, nRow2, false);
    StepScreen();
    click(nRow1);
    EXPECT_EQ(0, screen.m_bWatchPending) << "the move to another row cancelled the first click";
    EXPECT_TRUE(m_Profile.m_ClipRequests.empty());
    click(nRow1);
    EXPECT_EQ(1, screen.m_bDownloading) << "two presses on one row within 0.5 s";
    ASSERT_EQ(1u, m_Profile.m_ClipRequests.size());
    EXPECT_EQ(55u, m_Profile.m_ClipRequests[0]);
    EXPECT_STREQ("Player", Menu().m_SharedText.c_str()) << "the watched clip's owner";
    Manager().m_fTotalTime = 0.6f;
    EXPECT_TRUE(Drawn(DrawnTexts(), "Downloading Game-Clip\nStand by to be amazed!\n.."))
        << "the download's text, its dots counting half seconds";

    // The download finishes empty (and the service is not signed on): the failure message, no replay.
    m_Profile.m_bClipFinished = 1;
    StepScreen();
    EXPECT_EQ(1, screen.m_bDownloadFailed);
    EXPECT_EQ(0, screen.m_bClipLoaded);
    EXPECT_EQ(1, Menu().m_bMessageBoxOpen);
    EXPECT_NE(GMS_LOADING, Menu().m_eState);
}

// Ranks of seven characters push the header, names and clip icons right; the views board shows its
// stored hundreds as views, past what 32 bits hold.
TEST_F(LeaderboardsTVMenuTest, WideRanksPushTheColumnsRightAndViewsAreShownInHundreds)
{
    struct TCase
    {
        std::uint32_t dwRank;
        float fRankHeaderX;
    };
    const TCase cases[] = {{120, -0.19f}, {100000, 0.026f - 0.19f}};
    for (const TCase& c : cases)
    {
        m_nAnswered = 0;
        m_Users.m_Reads.clear();
        CLeaderboardsTVMenu& screen = OpenEventBoard(kReaderFilterMyScore);
        AnswerNextRead({BoardRow(m_Users.m_qwUser, c.dwRank, 500, kLevelCRC)}, 200000);
        AnswerNextRead(Ranks(c.dwRank - 50, 100), 200000);
        StepScreen(2);
        ASSERT_EQ(static_cast<int>(c.dwRank) - 4, screen.m_nPageTop) << c.dwRank;
        const auto texts = DrawnTexts();
        const TMenuTextRecord* pHeader = Find(texts, "Rank");
        ASSERT_NE(nullptr, pHeader) << c.dwRank;
        EXPECT_NEAR(c.fRankHeaderX, pHeader->x, 1e-4f) << c.dwRank;
        const TMenuTextRecord* pName = Find(texts, "Player");
        ASSERT_NE(nullptr, pName) << c.dwRank;
        EXPECT_NEAR(c.fRankHeaderX + 0.14f, pName->x, 1e-4f) << "names move with the ranks";
    }

    Menu().m_nLeaderboardBoard = 0;
    Menu().m_nLeaderboardFilter = static_cast<int>(kReaderFilterWorld);
    OpenScreen();
    AnswerNextRead({BoardRow(1, 1, 2000000000, kLevelCRC), BoardRow(2, 2, 12345, kLevelCRC)}, 2);
    const auto texts = DrawnTexts();
    EXPECT_TRUE(Drawn(texts, "Views"));
    EXPECT_TRUE(Drawn(texts, "200,000,000,000")) << "hundreds of views, in 64 bits";
    EXPECT_TRUE(Drawn(texts, "1,234,500"));
}

// While a window is fetched the ranks stay with the cursor, names and scores wait, and the waiting
// text's dots count half seconds.
TEST_F(LeaderboardsTVMenuTest, WhileAWindowIsFetchedTheRanksStayAndTheDotsCountHalfSeconds)
{
    CLeaderboardsTVMenu& screen = OpenEventBoard();
    AnswerNextRead(Ranks(1, 100), 300);
    screen.m_nPageTop = 150;
    screen.m_nCursorRow = 2;
    StepScreen();
    ASSERT_EQ(0, Menu().m_LeaderboardReader.IsIdle()) << "the page lies outside the window";
    struct TCase
    {
        float fTime;
        const char* pszDots;
    };
    const TCase cases[] = {{0.25f, " ."}, {0.75f, " .."}, {1.25f, " ..."}, {1.75f, " ."}};
    for (const TCase& c : cases)
    {
        Manager().m_fTotalTime = c.fTime;
        const auto texts = DrawnTexts();
        EXPECT_TRUE(Drawn(texts, c.pszDots)) << c.fTime;
        EXPECT_TRUE(Drawn(texts, LocalizedMenuText(LS_RETRIEVING_LEADERBOARD_INFORMATION).c_str()));
        const TMenuTextRecord* pFirst = Find(texts, "150");
        ASSERT_NE(nullptr, pFirst);
        EXPECT_FLOAT_EQ(0.515f, pFirst->y);
        EXPECT_TRUE(Drawn(texts, "157"));
        EXPECT_FALSE(Drawn(texts, "Player")) << "names wait for the window";
        EXPECT_FALSE(Drawn(texts, "Rank"));
    }
    ASSERT_NE(nullptr, screen.m_pRowHighlight);
    EXPECT_EQ(0, screen.m_pRowHighlight->m_bSkip) << "the cursor row stays lit";
}

// An empty board says why by its filter, and its cursor never leaves row 0.
TEST_F(LeaderboardsTVMenuTest, AnEmptyBoardSaysWhyByItsFilterAndKeepsItsCursor)
{
    struct TCase
    {
        std::uint32_t dwFilter;
        int nText;
    };
    const TCase cases[] = {
        {kReaderFilterFriends, LS_YOUR_FRIENDS_ARE_NOT_YET_RANKED},
        {kReaderFilterMyScore, LS_YOU_ARE_NOT_YET_RANKED_ON_THIS_LEADERBOARD},
        {kReaderFilterWorld, LS_NO_LEADERBOARD_INFO},
    };
    for (const TCase& c : cases)
    {
        m_nAnswered = 0;
        m_Users.m_Reads.clear();
        CLeaderboardsTVMenu& screen = OpenEventBoard(c.dwFilter);
        AnswerNextRead({}, 0);
        // My Score looks the player up first, then reads a window: every read comes back empty.
        for (int i = 0; i < 3; ++i)
        {
            StepScreen(90);
            if (m_Users.m_Reads.size() > m_nAnswered)
                AnswerNextRead({}, 0);
        }
        ASSERT_EQ(1, Menu().m_LeaderboardReader.IsIdle()) << c.dwFilter;
        const auto texts = DrawnTexts();
        EXPECT_TRUE(Drawn(texts, LocalizedMenuText(c.nText).c_str())) << c.dwFilter;
        EXPECT_FALSE(Drawn(texts, "Rank")) << c.dwFilter;
        for (int nKey : {VK_UP, VK_DOWN, VK_UP})
        {
            Press(nKey);
            EXPECT_GE(screen.m_nCursorRow, 0) << c.dwFilter;
        }
        EXPECT_EQ(1, screen.m_pRowHighlight->m_bSkip) << "no cursor row is lit";
    }
}

// A clip is offered only on the level version it was recorded on.
TEST_F(LeaderboardsTVMenuTest, AClipOfAnotherLevelVersionIsNotOffered)
{
    struct TCase
    {
        std::int64_t nCRC;
        int bOffered;
        const char* pszCaption;
    };
    const TCase cases[] = {{kLevelCRC, 1, "Watch Clip"}, {kLevelCRC + 1, 0, "No Video\nAttached"}};
    for (const TCase& c : cases)
    {
        m_nAnswered = 0;
        m_Users.m_Reads.clear();
        CLeaderboardsTVMenu& screen = OpenEventBoard();
        std::vector<TStatsRowValues> rows;
        for (std::uint32_t r = 1; r <= 10; ++r)
            rows.push_back(BoardRow(100 + r, r, 1000 - r, c.nCRC, 55));
        AnswerNextRead(std::move(rows), 10);
        StepScreen(10);
        const auto texts = DrawnTexts();
        EXPECT_TRUE(Drawn(texts, c.pszCaption)) << c.pszCaption;
        EXPECT_EQ(c.bOffered, screen.m_bRowHasClip) << c.pszCaption;
        ASSERT_NE(nullptr, screen.m_apRowClipIcons[0]);
        EXPECT_EQ(c.bOffered != 0, (screen.m_apRowClipIcons[0]->GetColor() >> 24) > 0x80u) << c.pszCaption;
    }
}

// Dimmed (under a message box), the screen keeps its table but drops the event labels, the event's
// header and the clip information.
TEST_F(LeaderboardsTVMenuTest, TheDimmedScreenDropsTheEventLabelsTheHeaderAndTheClipInfo)
{
    OpenEventBoard();
    AnswerNextRead(Ranks(1, 30, 55), 30);
    StepScreen(30);
    const auto isPartHeader = [](const TMenuTextRecord& t) { return t.text.rfind("Part 1 - ", 0) == 0; };
    const auto bright = DrawnTexts(1.0f);
    EXPECT_TRUE(std::any_of(bright.begin(), bright.end(), isPartHeader));
    EXPECT_TRUE(Drawn(bright, "Master Shots\nEasy"));
    EXPECT_TRUE(Drawn(bright, "Clip Info:"));
    const auto dimmed = DrawnTexts(0.5f);
    EXPECT_FALSE(std::any_of(dimmed.begin(), dimmed.end(), isPartHeader));
    EXPECT_FALSE(Drawn(dimmed, "Master Shots\nEasy"));
    EXPECT_FALSE(Drawn(dimmed, "Clip Info:"));
    EXPECT_TRUE(Drawn(dimmed, "Rank")) << "the table stays";
}

// The board picture slides out only when the stage changes; events of one stage share it.
TEST_F(LeaderboardsTVMenuTest, ThePictureSlidesOutOnlyBetweenStages)
{
    CLeaderboardsTVMenu& screen = OpenEventBoard();
    const CGUILayer* pFirst = screen.m_pBoardPicture;
    ASSERT_NE(nullptr, pFirst);
    const auto retired = [&screen](const CGUILayer* pLayer)
    {
        for (int i = 0; i < screen.m_RetiredLayers.GetSize(); ++i)
        {
            if (screen.m_RetiredLayers[i] == pLayer)
                return true;
        }
        return false;
    };
    Press(VK_RIGHT);
    ASSERT_EQ(5, Board());
    EXPECT_EQ(pFirst, screen.m_pBoardPicture) << "the same stage keeps its picture";
    EXPECT_FALSE(retired(pFirst));
    Press(VK_RIGHT);
    ASSERT_EQ(7, Board()) << "the next stage with a playable event";
    EXPECT_NE(pFirst, screen.m_pBoardPicture);
    EXPECT_TRUE(retired(pFirst)) << "the old picture slides out";
}

// X cycles the filter Friends, My Score, World; the caption follows.
TEST_F(LeaderboardsTVMenuTest, XCyclesTheFilterAndItsCaptionFollows)
{
    OpenEventBoard(kReaderFilterWorld);
    struct TCase
    {
        std::uint32_t dwFilter;
        const char* pszCaption;
    };
    const TCase cases[] = {{kReaderFilterFriends, "Filter:Friends"},
                           {kReaderFilterMyScore, "Filter:My Score"},
                           {kReaderFilterWorld, "Filter:World"}};
    for (const TCase& c : cases)
    {
        Press('X');
        EXPECT_EQ(c.dwFilter, Menu().m_LeaderboardReader.GetWantedFilter());
        EXPECT_TRUE(Drawn(DrawnTexts(), c.pszCaption)) << c.pszCaption;
    }
}

// Watching from the pause menu of an interrupted event asks first: No leaves everything as it was, Yes
// starts the download.
TEST_F(LeaderboardsTVMenuTest, WatchingFromThePauseMenuAsksFirst)
{
    Menu().m_History.Add(GMS_PAUSE);
    Menu().m_bCursorShown = 0;
    CLeaderboardsTVMenu& screen = OpenEventBoard();
    AnswerNextRead(Ranks(1, 30, 55), 30);
    StepScreen(3);
    ASSERT_EQ(1, screen.m_bRowHasClip);
    const auto answer = [this](int bYes)
    {
        Menu().m_bMessageBoxOpen = 0;
        Menu().m_bMessageBoxAnswered = 1;
        Menu().m_bMessageBoxAnswer = bYes;
    };
    Press(VK_RETURN);
    EXPECT_EQ(1, screen.m_bWatchPending);
    EXPECT_EQ(1, Menu().m_bMessageBoxOpen) << "the question";
    EXPECT_TRUE(m_Profile.m_ClipRequests.empty()) << "nothing before the answer";
    answer(0);
    StepScreen(2);
    EXPECT_EQ(0, screen.m_bWatchPending) << "No";
    EXPECT_EQ(0, screen.m_bDownloading);
    EXPECT_TRUE(m_Profile.m_ClipRequests.empty());
    ASSERT_EQ(1, Menu().m_History.GetSize());
    EXPECT_EQ(GMS_PAUSE, Menu().m_History[0]) << "the interrupted event is kept";

    Press(VK_RETURN);
    ASSERT_EQ(1, Menu().m_bMessageBoxOpen);
    answer(1);
    StepScreen(2);
    EXPECT_EQ(1, screen.m_bDownloading) << "Yes";
    ASSERT_EQ(1u, m_Profile.m_ClipRequests.size());
    EXPECT_EQ(55u, m_Profile.m_ClipRequests[0]);

    // The clip has come down and is cued (the service's side is the download tests'): the next update
    // gives the interrupted event up and starts the replay, whose end comes back to this board.
    Manager().SetLoadingStage(LOADING_DONE);
    screen.m_bDownloading = 0;
    screen.m_bClipLoaded = 1;
    StepScreen();
    ASSERT_EQ(2, Menu().m_History.GetSize());
    EXPECT_EQ(GMS_EVENTS, Menu().m_History[0]) << "the stages menu instead of the abandoned event";
    EXPECT_EQ(GMS_LEADERBOARDS, Menu().m_History[1]) << "the replay's end returns here";
    EXPECT_EQ(0, Menu().m_bPauseVisible);
    EXPECT_EQ(0, screen.m_bClipLoaded) << "started once";
    EXPECT_EQ(4, Menu().m_nLeaderboardBoard) << "the board to reopen";
    EXPECT_EQ(static_cast<int>(kReaderFilterWorld), Menu().m_nLeaderboardFilter);
    EXPECT_EQ(GMS_LOADING, Menu().GetNextState());
}

// A watched clip that could not be played on: back on the screen, once the front end's travel has
// ended, a message says so and holds the screen until it is answered; the answer clears the scene's
// mark, so it is told once.
TEST_F(LeaderboardsTVMenuTest, AReplayThatCouldNotGoOnIsToldOfOnTheReturn)
{
    auto pScene = std::make_unique<CGameScene>();
    pScene->m_bPlaybackFailed = 1;
    Manager().m_pScene = pScene.get();
    OpenEventBoard();
    ASSERT_NE(nullptr, Menu().m_pFrontRoot);
    Menu().m_pFrontRoot->m_bPlaying = 1;
    StepScreen();
    EXPECT_EQ(0, Menu().m_bMessageBoxOpen) << "not while the front end still travels";
    Menu().m_pFrontRoot->m_bPlaying = 0;
    StepScreen();
    ASSERT_EQ(1, Menu().m_bMessageBoxOpen);
    EXPECT_EQ(std::u16string(kPlaybackFailedMessage), std::u16string(Menu().m_szMessageText));
    EXPECT_EQ(MSGBTN_OK, Menu().m_nMessageBoxButtons);
    const int nBoard = Board();
    Press(VK_RIGHT);
    EXPECT_EQ(nBoard, Board()) << "the screen waits for the answer";

    Menu().m_bMessageBoxOpen = 0;
    Menu().m_bMessageBoxAnswered = 1;
    Menu().m_bMessageBoxAnswer = 1;
    StepScreen();
    EXPECT_EQ(0, pScene->m_bPlaybackFailed);
    EXPECT_EQ(0, Menu().IsMessageBoxAnswered()) << "the answer was this message's";
    StepScreen(2);
    EXPECT_EQ(0, Menu().m_bMessageBoxOpen) << "told once";
    Press(VK_RIGHT);
    EXPECT_NE(nBoard, Board()) << "the screen goes on";
    Manager().m_pScene = nullptr;
}

// The built content with the DrobbleTV and Show Off pictures and clips gone: the leaderboards screen,
// the playback overlay over a replay and the Show Off Area all run and draw without them.
class DrobbleTVWithoutPicturesTest : public LeaderboardsTVMenuTest
{
protected:
    void LinkContent(const std::filesystem::path& game) override
    {
        namespace fs = std::filesystem;
        const fs::path built(RE_BUILT_DATA_DIR);
        const std::vector<fs::path> emptied = {"GUI/DrobbleTV", "GUI/Video/DrobbleTV", "GUI/ShowOff",
                                               "GUI/Video/ShowOff"};
        // Every folder on the way to an emptied one is a real folder of links to the rest.
        const auto onTheWay = [&emptied](const fs::path& relative)
        {
            return std::any_of(
                emptied.begin(), emptied.end(),
                [&relative](const fs::path& gone) {
                    return std::mismatch(relative.begin(), relative.end(), gone.begin()).first ==
                           relative.end();
                });
        };
        std::vector<fs::path> folders = {fs::path()};
        while (!folders.empty())
        {
            const fs::path relative = folders.back();
            folders.pop_back();
            fs::create_directories(game / "Data" / relative);
            if (std::find(emptied.begin(), emptied.end(), relative) != emptied.end())
                continue;
            for (const fs::directory_entry& entry : fs::directory_iterator(built / relative))
            {
                const fs::path child = relative / entry.path().filename();
                if (entry.is_directory() && onTheWay(child))
                    folders.push_back(child);
                else
                    fs::create_symlink(entry.path(), game / "Data" / child);
            }
        }
    }
};

TEST_F(DrobbleTVWithoutPicturesTest, TheScreenAndTheOverlayRunWithoutTheirPictures)
{
    ASSERT_FALSE(
        std::filesystem::exists(m_World.Root() / "game" / "Data" / "GUI" / "DrobbleTV" / "No_Clip.DDS"));
    CLeaderboardsTVMenu& screen = OpenEventBoard();
    EXPECT_EQ(nullptr, screen.m_pNoClipTexture);
    AnswerNextRead(Ranks(1, 30, 55), 30);
    for (int nKey : {VK_DOWN, VK_RIGHT, VK_LEFT})
        Press(nKey);
    // Back on its board, the screen reads it again.
    AnswerNextRead(Ranks(1, 30, 55), 30);
    EXPECT_TRUE(Drawn(DrawnTexts(), "Rank")) << "the table without its pictures";
    m_pScreen.reset();

    ASSERT_NE(nullptr, Menu().m_pClipOverlay);
    CClipPlaybackOverlay& overlay = *Menu().m_pClipOverlay;
    auto pScene = std::make_unique<CGameScene>();
    pScene->m_bSharedClip = 1;
    pScene->m_bPlaying = 1;
    pScene->m_pRecorder = new CEventRecorder(1, 0);
    Manager().m_pScene = pScene.get();
    Menu().SetState(GMS_PLAYING, 0);
    for (int i = 0; i < 300 && Menu().m_bTransition; ++i)
        MenuFrame();
    overlay.BeginPlayback();
    Manager().m_MergedPad.wPressed = XINPUT_GAMEPAD_START;
    MenuFrame();
    Manager().m_MergedPad.wPressed = 0;
    EXPECT_EQ(1, overlay.m_bMenuOpen) << "the bar opens without its strip";
    for (int i = 0; i < 60; ++i)
        MenuFrame();
    MenuFrame({VK_RETURN});
    for (int i = 0; i < 60 && !Manager().m_bStageEndRequest; ++i)
        MenuFrame();
    EXPECT_EQ(1, Manager().m_bStageEndRequest) << "quitting ends the playback";
    Manager().m_pScene = nullptr;
    pScene.reset();
}

TEST_F(DrobbleTVWithoutPicturesTest, TheShowOffAreaRunsWithoutItsPictures)
{
    Menu().SetState(GMS_SHOW_OFF, 0);
    for (int i = 0; i < 600; ++i)
        MenuFrame();
    EXPECT_EQ(GMS_SHOW_OFF, Menu().m_eState) << "the Show Off Area stays up through its intro";
}

// The clip info's values stand right of their labels, placed by the label's width on the reference
// screen: measured in screen pixels instead, they were pushed far off the screen's right edge.
class LeaderboardsTVClipInfoTest : public LeaderboardsTVMenuTest,
                                   public testing::WithParamInterface<std::pair<UINT, UINT>>
{
protected:
    void SetUp() override
    {
        m_Options.nWidth = GetParam().first;
        m_Options.nHeight = GetParam().second;
        LeaderboardsTVMenuTest::SetUp();
    }
};

TEST_P(LeaderboardsTVClipInfoTest, TheStuntsValueStandsJustRightOfItsLabel)
{
    Menu().m_nLeaderboardBoard = 4;
    Menu().m_nLeaderboardFilter = static_cast<int>(kReaderFilterWorld);
    OpenScreen();
    AnswerNextRead(Ranks(1, 30, 55), 30);
    ASSERT_EQ(1, Menu().m_LeaderboardReader.IsIdle());
    StepScreen();
    // The stunts value is the clip info's last text of a board that is not Combo Rush.
    const CTextObject& text = *Menu().m_pLabelText;
    ASSERT_EQ(kMenuTextLeft, text.GetFlags());
    const float x = text.m_vPosition.x;
    EXPECT_GT(x, ReferencePoint(410, 0).x) << "right of the label's start";
    EXPECT_LT(x, ReferencePoint(560, 0).x) << "beside the label, on the screen";
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, LeaderboardsTVClipInfoTest,
                         testing::Values(std::make_pair(1280u, 720u), std::make_pair(1920u, 1080u)));

} // namespace
} // namespace gui_test
