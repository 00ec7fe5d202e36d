// The client's leaderboards over the local service: finding boards one at a time and a download's
// board first, the values an upload keeps, clips forcing the upload and attached after it, the
// download block, and failures kept pending and retried after a growing wait.

#include "ProfileFixture.h"

#include "powder/App/LeaderboardInfo.h"
#include "powder/Online/SteamClient.h"

#include <string>
#include <vector>

namespace
{

// Runs the client's leaderboard queue against the local service and compares the client's own
// board records with what the store ends up holding. SetUp leaves the three global boards in the
// catalogue and replaces the retry clock with nowMs, so waits pass only when a test moves that
// number. Update then drives the work: boards are found, scores uploaded and clips attached, each
// step needing the one before it. Tests that are not about finding boards call ResolveAll first.
class SteamLeaderboardsTest : public ProfileTest
{
protected:
    // The base fixture comes first because it brings the service up. Clearing before initializing
    // drops event rows left by other tests, so ids 1 to 3 are the global boards.
    void SetUp() override
    {
        ProfileTest::SetUp();
        ClearLeaderboardInfos();
        InitLeaderboardInfos();
        gSteamClient.SetRetryClock([this] { return nowMs; });
    }
    // The clock's lambda holds a pointer to this fixture, so it has to be removed before the
    // fixture is destroyed.
    void TearDown() override
    {
        gSteamClient.SetRetryClock(nullptr);
        ProfileTest::TearDown();
    }
    // Game updates: the client pumps the service and runs its boards.
    void Update(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            SteamUpdate();
    }
    std::vector<SteamLeaderboard_t> Handles()
    {
        std::vector<SteamLeaderboard_t> handles;
        for (const TSteamLeaderboard& board : gSteamClient.GetLeaderboards())
            handles.push_back(board.m_hSteamLeaderboard);
        return handles;
    }
    // A failed ASSERT here leaves this helper but not the test that called it, which goes on with
    // its next line.
    void ResolveAll()
    {
        // The bound turns a find that never finishes into a failed test instead of an endless
        // loop.
        for (int i = 0; i < 20 && !AllResolved(); ++i)
            Update();
        ASSERT_TRUE(AllResolved());
    }
    bool AllResolved()
    {
        // The list can be empty before the client has built it, and all_of is true for an empty
        // range, so emptiness is checked separately.
        const auto& boards = gSteamClient.GetLeaderboards();
        return !boards.empty() &&
               std::all_of(boards.begin(), boards.end(), [](auto& b) { return b.IsResolved(); });
    }
    // The store has ids of its own, so the client's board is matched by name. Gives nothing when
    // the board or the user's entry is absent, but the client must already know the id, since its
    // record is dereferenced.
    std::optional<TBoardEntry> OwnEntry(std::uint32_t id)
    {
        COnlineStore& store = *GetRunningOnlineStore();
        const std::optional<TOnlineBoard> board = store.FindBoard(gSteamClient.FindLeaderboard(id)->m_szName);
        std::uint64_t me = 0;
        SteamGetLocalUser(&me);
        return board ? store.FindEntry(board->boardId, static_cast<std::uint32_t>(me)) : std::nullopt;
    }
    // Writes a four-byte file to the user's cloud and shares it. The handle returned is what an
    // upload takes as its clip.
    std::uint64_t ShareClip(const char* name)
    {
        std::uint64_t me = 0;
        SteamGetLocalUser(&me);
        COnlineStore& store = *GetRunningOnlineStore();
        store.WriteCloudFile(static_cast<std::uint32_t>(me), name, "clip", 4);
        return store.ShareCloudFile(static_cast<std::uint32_t>(me), name, 0)->handle;
    }

    std::int64_t nowMs = 1000000;
};

TEST_F(SteamLeaderboardsTest, BoardsAreFoundOneAtATimeAndADownloadsBoardIsFoundNext)
{
    // The event must be in the catalogue before the first update, so that it becomes the client's
    // fourth board, with index 3.
    const int nEventBoard = FindLeaderboardInfo(0, 0, 6).nId;
    Update();
    const SteamLeaderboard_t kU = TSteamLeaderboard::kUnresolved;
    // A handle of 0 marks a find in progress and kUnresolved a board not asked for yet, so exactly
    // one find is running.
    ASSERT_EQ((std::vector<SteamLeaderboard_t>{0, kU, kU, kU}), Handles());
    // Asked three times while the first board is being found: queued once, found next.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, SteamDownloadLeaderboard(static_cast<std::uint32_t>(nEventBoard), 0, 1, 10));
    Update();
    const std::vector<SteamLeaderboard_t> handles = Handles();
    EXPECT_TRUE(gSteamClient.GetLeaderboards()[0].IsResolved());
    EXPECT_EQ(kU, handles[1]);
    EXPECT_EQ(0u, handles[3]) << "the download's board goes before boards 2 and 3";
    ResolveAll();
    // With the board found, the same call that gave 0 above now starts a download and gives 1.
    EXPECT_EQ(1, SteamDownloadLeaderboard(static_cast<std::uint32_t>(nEventBoard), 0, 1, 10));
    EXPECT_EQ(0, SteamIsSignedIn()) << "the download slot is busy";
    EXPECT_EQ(nullptr, SteamTakeLeaderboardDownload());
    Update();
    TLeaderboardDownload* download = SteamTakeLeaderboardDownload();
    ASSERT_NE(nullptr, download);
    // An empty board gives 0 rows, which is distinct from the -1 of a failed download.
    EXPECT_EQ(0, download->m_nRows);
    EXPECT_EQ(nullptr, SteamTakeLeaderboardDownload()) << "handed out once";
}

TEST_F(SteamLeaderboardsTest, AnUploadKeepsDetailsOfMinusOneAndCarriesTheClipInSixAndSeven)
{
    ResolveAll();
    const std::int32_t first[8] = {5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_EQ(1, SteamUploadLeaderboard(2, 100, first, 8, k_UGCHandleInvalid));
    Update(3);
    // A -1 keeps the earlier value, so 5 and 7 to 10 survive and 60 replaces 6. The two 77s lose
    // to the clip, whose high half 0xA goes to detail 6 and low half 0xB to detail 7.
    const std::int32_t second[8] = {-1, 60, -1, -1, -1, -1, 77, 77};
    ASSERT_EQ(1, SteamUploadLeaderboard(2, 200, second, 8, 0x0000000A0000000Bull));
    // No update runs in between: the details are merged inside the upload call itself.
    const TSteamLeaderboard& board = *gSteamClient.FindLeaderboard(2);
    EXPECT_EQ((std::vector<std::int32_t>{5, 60, 7, 8, 9, 10, 0xA, 0xB}),
              std::vector<std::int32_t>(board.m_nDetails, board.m_nDetails + 8));
    EXPECT_EQ(0, SteamUploadLeaderboard(99, 1, nullptr, 0, 0)) << "a board without a record";
}

TEST_F(SteamLeaderboardsTest, APendingClipForcesTheUploadAndIsAttachedAfterItsResult)
{
    ResolveAll();
    ASSERT_EQ(1, SteamUploadLeaderboard(1, 500, nullptr, 0, k_UGCHandleInvalid));
    Update(3);
    ASSERT_EQ(500, OwnEntry(1)->score);

    struct Step
    {
        const char* what;
        std::int32_t score;
        bool bClip;
        std::int32_t storedScore;
        bool bAttached;
    };
    // The steps share one board and build on the 500 stored above. 400 loses to it, while 300
    // replaces it only because a clip comes along.
    const Step steps[] = {
        {"a lower score without a clip keeps the best", 400, false, 500, false},
        {"a lower score with a clip is forced and gets the clip", 300, true, 300, true},
    };
    for (const Step& step : steps)
    {
        const std::uint64_t clip = step.bClip ? ShareClip("clip") : k_UGCHandleInvalid;
        ASSERT_EQ(1, SteamUploadLeaderboard(1, step.score, nullptr, 0, clip)) << step.what;
        // The score's upload is in flight: the attach waits for its result.
        EXPECT_EQ(step.bClip, gSteamClient.FindLeaderboard(1)->HasPendingUGC()) << step.what;
        EXPECT_EQ(0u, OwnEntry(1)->ugc) << step.what;
        // These updates leave time for the score's result and then for the attach that depends on
        // it.
        Update(3);
        EXPECT_EQ(step.storedScore, OwnEntry(1)->score) << step.what;
        EXPECT_EQ(step.bAttached ? clip : 0u, OwnEntry(1)->ugc) << step.what;
    }
}

TEST_F(SteamLeaderboardsTest, AnUploadWithoutAClipCancelsTheOneWaiting)
{
    ResolveAll();
    // The attach would need a finished score upload: the second call comes before it.
    const std::uint64_t clip = ShareClip("clip");
    ASSERT_EQ(1, SteamUploadLeaderboard(1, 10, nullptr, 0, clip));
    // No update separates the two calls, so the first clip is still waiting when the second call
    // withdraws it.
    ASSERT_EQ(1, SteamUploadLeaderboard(1, -1, nullptr, 0, k_UGCHandleInvalid));
    EXPECT_FALSE(gSteamClient.FindLeaderboard(1)->HasPendingUGC());
    // Enough updates for an attach to have gone through if the clip were still queued.
    Update(4);
    EXPECT_EQ(0u, OwnEntry(1)->ugc);
}

TEST_F(SteamLeaderboardsTest, ADownloadCopiesAtMostOneHundredRowsAndAFailureGivesMinusOne)
{
    ResolveAll();
    COnlineStore& store = *GetRunningOnlineStore();
    const std::int64_t board = store.FindBoard("Total Stunts")->boardId;
    // Player i scores 1000 - i and stores i as the first detail, so row 99 must carry 99. The 7s
    // in details 6 and 7 are there to show that the download hands out -1 in their place.
    for (int i = 0; i < 250; ++i)
        store.UploadScore(board, store.AddUser("P" + std::to_string(i))->accountId, 1000 - i,
                          {i, 0, 0, 0, 0, 0, 7, 7}, false);
    ASSERT_EQ(1, SteamDownloadLeaderboard(2, 0, 1, 250));
    Update();
    TLeaderboardDownload* download = SteamTakeLeaderboardDownload();
    ASSERT_NE(nullptr, download);
    EXPECT_EQ(100, download->m_nRows);
    EXPECT_EQ(250u, download->m_dwTotal);
    EXPECT_EQ(1000, download->m_Rows[0].m_Entry.m_nScore);
    EXPECT_EQ(99, download->m_Rows[99].m_nDetails[0]);
    EXPECT_EQ(-1, download->m_Rows[99].m_nDetails[6]);
    EXPECT_EQ(-1, download->m_Rows[99].m_nDetails[7]);

    SetRunningOnlineFailure("downloadscores", EOnlineFailure::IOFailure);
    ASSERT_EQ(1, SteamDownloadLeaderboard(2, 0, 1, 10));
    Update();
    // A failed download still produces a block to take, so whoever asked learns of the failure and
    // does not wait on.
    download = SteamTakeLeaderboardDownload();
    ASSERT_NE(nullptr, download);
    EXPECT_EQ(-1, download->m_nRows);
}

TEST_F(SteamLeaderboardsTest, FailedFindsUploadsAndAttachesStayPendingAndAreRetriedLater)
{
    struct Case
    {
        const char* kind;
        EOnlineFailure mode;
    };
    const Case cases[] = {
        {"findboard", EOnlineFailure::BadResult},   {"findboard", EOnlineFailure::NoCall},
        {"uploadscore", EOnlineFailure::IOFailure}, {"uploadscore", EOnlineFailure::NoCall},
        {"attachugc", EOnlineFailure::BadResult},
    };
    for (const Case& c : cases)
    {
        const std::string what = std::string(c.kind) + " " + std::to_string(static_cast<int>(c.mode));
        // Restarting gives each case newly made boards without a retry delay left from the case
        // before.
        SteamShutdown();
        ASSERT_EQ(1, SteamInitialize());
        // For the findboard cases the boards must still be unresolved when the failure is switched
        // on; the other kinds fail later and need a board that has been found.
        if (std::string(c.kind) != "findboard")
            ResolveAll();
        SetRunningOnlineFailure(c.kind, c.mode);
        Update();
        const std::uint64_t clip = ShareClip("clip");
        ASSERT_EQ(1, SteamUploadLeaderboard(1, 42, nullptr, 0, clip)) << what;
        Update(5);
        // Taken after the restart, and used through the whole case to watch one record's delay
        // grow and clear.
        const TSteamLeaderboard& board = *gSteamClient.FindLeaderboard(1);
        EXPECT_EQ(1000, board.m_nRetryDelayMs) << what;
        // What stays pending depends on where the chain broke: the board itself, the score, or
        // just the clip.
        EXPECT_TRUE(board.m_nPendingScore == 42 || board.HasPendingUGC() ||
                    board.m_hSteamLeaderboard == TSteamLeaderboard::kUnresolved)
            << what;
        // Still failing: the wait doubles, and nothing is asked for before it is over.
        nowMs += 1000;
        Update(5);
        EXPECT_EQ(2000, board.m_nRetryDelayMs) << what;
        // Half of the 2000 ms wait has passed, so five more updates must not retry, which would
        // have doubled the delay to 4000.
        nowMs += 1000;
        Update(5);
        EXPECT_EQ(2000, board.m_nRetryDelayMs) << what;
        // Each jump outlasts the longest wait and allows one retry: 4000, 8000, 16000, 32000, then
        // 60000 in place of 64000. The remaining rounds show that it stays there.
        for (int i = 0; i < 10; ++i)
        {
            nowMs += 60000;
            Update(3);
        }
        EXPECT_EQ(60000, board.m_nRetryDelayMs) << what << ": at most a minute";
        // The service answers again: everything lands.
        SetRunningOnlineFailure(c.kind, EOnlineFailure::None);
        // The last wait has to run out first, even though the service is well again. The updates
        // then cover a find, the upload and the attach in turn.
        nowMs += 60000;
        Update(8);
        ASSERT_TRUE(OwnEntry(1)) << what;
        EXPECT_EQ(42, OwnEntry(1)->score) << what;
        EXPECT_EQ(clip, OwnEntry(1)->ugc) << what;
        // Success clears the delay, so a later failure starts again from 1000.
        EXPECT_EQ(0, board.m_nRetryDelayMs) << what;
    }
}

} // namespace
