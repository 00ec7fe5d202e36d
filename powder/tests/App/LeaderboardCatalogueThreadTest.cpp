#include "powder/App/LeaderboardInfo.h"
#include "powder/Online/SteamClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{

// The loader thread registers the events of the catalogue it loads while the main thread's online
// client mirrors the boards: every row the client reads is whole (its id is its place, its name the
// one the table holds there), and at the end the client sees every row.
TEST(LeaderboardCatalogueThreads, EventsAppendedOnOneThreadReadWholeOnAnother)
{
    ClearLeaderboardInfos();
    InitLeaderboardInfos();
    constexpr int kEvents = 300;
    std::atomic<bool> bDone{false};
    std::thread loader(
        [&]
        {
            for (int e = 0; e < kEvents; ++e)
                FindLeaderboardInfo(e / 100, (e / 10) % 10, e % 10);
            bDone = true;
        });
    const ILeaderboardCatalogue* pCatalogue = gSteamClient.GetLeaderboardCatalogue();
    ASSERT_NE(nullptr, pCatalogue);
    int nTornRows = 0;
    int nReads = 0;
    while (!bDone.load() || nReads == 0)
    {
        const int nCount = pCatalogue->GetBoardCount();
        for (int i = 0; i < nCount; ++i, ++nReads)
        {
            const TLeaderboardCatalogueEntry entry = pCatalogue->GetBoard(i);
            const LBInfo row = GetLeaderboardInfo(i);
            if (entry.dwId != static_cast<std::uint32_t>(i + 1) || row.nId != i + 1 ||
                (i >= 3 && std::strncmp(entry.szName, "Part ", 5) != 0))
                ++nTornRows;
        }
    }
    loader.join();
    EXPECT_EQ(0, nTornRows);
    ASSERT_EQ(3 + kEvents, pCatalogue->GetBoardCount());
    EXPECT_STREQ("Part 3 - Stage 10 - Event 10", pCatalogue->GetBoard(2 + kEvents).szName);
    ClearLeaderboardInfos();
}

} // namespace
