// The DrobbleTV leaderboards screen on the null device over a small catalogue and a scripted user
// manager: which board it opens on, Right and Left over events and stages (a training-only stage
// passed over, a stage of five playable events kept to four icons), the first page around the player,
// the double click that asks for a clip, and a download that fails without starting a replay.

#include "powder/GUI/LeaderboardsTVMenu.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameSettings.h"
#include "powder/App/GameTheme.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/App/UserInformation.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/game/RecordingAppServices.h"
#include "testkit/game/ScriptedUserManager.h"

#include <gtest/gtest.h>

#include <memory>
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
        GUITest::SetUp();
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

    // The download finishes empty (and the service is not signed on): the failure message, no replay.
    m_Profile.m_bClipFinished = 1;
    StepScreen();
    EXPECT_EQ(1, screen.m_bDownloadFailed);
    EXPECT_EQ(0, screen.m_bClipLoaded);
    EXPECT_EQ(1, Menu().m_bMessageBoxOpen);
    EXPECT_NE(GMS_LOADING, Menu().m_eState);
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
