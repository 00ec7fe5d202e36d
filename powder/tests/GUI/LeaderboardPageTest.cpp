// The leaderboards screen's page rules without a screen: wrapping at both ends of small and large
// boards, paging, the repeat of a held key, the first page and window around the player, and the
// dates of results past 2038.

#include "powder/GUI/LeaderboardPage.h"
#include "powder/App/LeaderboardReader.h"
#include "powder/GUI/LeaderboardsTVMenu.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace
{

// Drives the page functions of the leaderboard screen with plain values and compares the resulting
// cursor row and top rank. The move table runs each start position through Apply, which makes one
// key's move and then settles the page against the board's total. The remaining tests call the
// window, first-page, key-repeat and date functions directly, so no menu, reader or device has to
// exist. A page is a cursor row counted from 0 plus a top rank counted from 1.
enum EMove
{
    DOWN,
    UP,
    PAGE_DOWN,
    PAGE_UP
};

// A step down or up changes only the row and may leave it at 8 or -1; SettlePage then turns that
// into a scroll or a wrap. From {0, 9}, UP gives row -1, which settles to {0, 8}.
void Apply(TBoardPage& page, EMove eMove, std::uint32_t dwTotal)
{
    switch (eMove)
    {
    case DOWN:
        ++page.nCursorRow;
        break;
    case UP:
        --page.nCursorRow;
        break;
    case PAGE_DOWN:
        PageDown(page, dwTotal);
        break;
    case PAGE_UP:
        PageUp(page, dwTotal);
        break;
    }
    SettlePage(page, dwTotal);
}

struct TPageCase
{
    const char* pszWhat;
    std::uint32_t dwTotal;
    TBoardPage start;
    EMove eMove;
    TBoardPage expected;
};

TEST(LeaderboardPage, MovesPagesAndWrapsAtBothEnds)
{
    // Positions read {cursor row, top rank}, and their sum is the selected rank: {2, 23} is rank
    // 25. With eight rows, the last full page of 30 entries starts at 30 - 8 + 1 = 23.
    const TPageCase cases[] = {
        {"5 entries: down on the last row wraps to the first", 5, {4, 1}, DOWN, {0, 1}},
        {"5 entries: up on the first row wraps to the last", 5, {0, 1}, UP, {4, 1}},
        {"30 entries: ranks 1-8 page down to 9-16", 30, {2, 1}, PAGE_DOWN, {2, 9}},
        {"30 entries: 9-16 to 17-24", 30, {2, 9}, PAGE_DOWN, {2, 17}},
        {"30 entries: 17-24 to 23-30, cursor row kept", 30, {2, 17}, PAGE_DOWN, {2, 23}},
        {"30 entries: on the last page the cursor goes to rank 30", 30, {2, 23}, PAGE_DOWN, {7, 23}},
        {"30 entries: on rank 30 a page down wraps to rank 1", 30, {7, 23}, PAGE_DOWN, {0, 1}},
        {"page up on 1-8 with the cursor below row 0 goes to row 0", 30, {3, 1}, PAGE_UP, {0, 1}},
        {"page up on rank 1 wraps to the last row of the last page", 30, {0, 1}, PAGE_UP, {7, 23}},
        {"page up from 17-24 goes to 9-16", 30, {5, 17}, PAGE_UP, {5, 9}},
        {"page up from 5-12 goes to the first page", 30, {5, 5}, PAGE_UP, {5, 1}},
        {"down past the page's last row scrolls one rank", 30, {7, 1}, DOWN, {7, 2}},
        {"up past the page's first row scrolls one rank", 30, {0, 9}, UP, {0, 8}},
        {"down on rank 30 wraps to rank 1", 30, {7, 23}, DOWN, {0, 1}},
        {"up on rank 1 wraps to rank 30", 30, {0, 1}, UP, {7, 23}},
        {"an empty board keeps the cursor on row 0", 0, {0, 1}, UP, {0, 1}},
        {"an empty board: page up keeps row 0", 0, {0, 1}, PAGE_UP, {0, 1}},
        {"an empty board: down keeps row 0", 0, {0, 1}, DOWN, {0, 1}},
    };
    for (const TPageCase& c : cases)
    {
        TBoardPage page = c.start;
        Apply(page, c.eMove, c.dwTotal);
        EXPECT_EQ(c.expected.nCursorRow, page.nCursorRow) << c.pszWhat;
        EXPECT_EQ(c.expected.nPageTop, page.nPageTop) << c.pszWhat;
        EXPECT_GE(page.nCursorRow, 0) << c.pszWhat;
    }
}

TEST(LeaderboardPage, APageOutsideTheFetchedWindowAsksForOneAroundIt)
{
    // Ranks 70 .. 169 are fetched.
    EXPECT_FALSE(IsPageOutsideWindow(TBoardPage{0, 116}, 500, 70, 170));
    EXPECT_FALSE(IsPageOutsideWindow(TBoardPage{0, 162}, 500, 70, 170)) << "162-169 is the window's end";
    // The window's end is exclusive: this page's eighth row is rank 170, one past the last fetched
    // rank.
    EXPECT_TRUE(IsPageOutsideWindow(TBoardPage{0, 163}, 500, 70, 170));
    EXPECT_TRUE(IsPageOutsideWindow(TBoardPage{0, 69}, 500, 70, 170));
    EXPECT_FALSE(IsPageOutsideWindow(TBoardPage{0, kNoPage}, 500, 70, 170)) << "no page yet";
    EXPECT_EQ(1, WindowStartForPage(TBoardPage{0, 42}, 500)) << "ranks up to 50 read from the top";
    // A hundred ranks from 121 reach 220, so the page 163-170 lies well inside the new window.
    EXPECT_EQ(121, WindowStartForPage(TBoardPage{0, 163}, 500));
}

TEST(LeaderboardPage, TheFirstPageShowsThePlayerOnItsFifthRowWhenThereIsRoom)
{
    const TBoardPage at120 = FirstPageAround(120);
    EXPECT_EQ(116, at120.nPageTop);
    EXPECT_EQ(120, at120.nPageTop + at120.nCursorRow);
    // Four rows above rank 3 would start before rank 1, so the page stays at 1 and the cursor
    // takes row 3 - 1 = 2.
    const TBoardPage at3 = FirstPageAround(3);
    EXPECT_EQ(1, at3.nPageTop);
    EXPECT_EQ(2, at3.nCursorRow);
    // The window starts 50 ranks above the player, 120 - 50 = 70, and never before rank 1.
    EXPECT_EQ(70, FirstWindowStart(kReaderFilterMyScore, 120));
    EXPECT_EQ(1, FirstWindowStart(kReaderFilterMyScore, 3));
    EXPECT_EQ(1, FirstWindowStart(kReaderFilterWorld, 120)) << "only the own place reads around the player";
}

// Moves of a held key at 60 updates a second.
std::vector<int> MovesWhileHeld(int nUpdates)
{
    // FLT_MAX is the delay of a key that is not held, the same value a release restores.
    TCursorRepeat repeat{FLT_MAX};
    std::vector<int> moves;
    for (int i = 0; i < nUpdates; ++i)
    {
        // The press is reported on the first update only; the later ones just report the key as
        // held.
        if (StepCursorRepeat(repeat, i == 0, true, 1.0f / 60.0f))
            moves.push_back(i);
    }
    return moves;
}

TEST(LeaderboardPage, AHeldKeyMovesAtOnceThenAfterThreeQuartersOfASecondThenEveryTwentiethOfOne)
{
    const std::vector<int> moves = MovesWhileHeld(60);
    // Fatal, because the lines below index the first moves.
    ASSERT_GE(moves.size(), 3u);
    EXPECT_EQ(0, moves[0]) << "at once";
    // 0.75 s is 45 updates; one update of slack absorbs the rounding of summed 1/60 steps.
    EXPECT_NEAR(45, moves[1], 1) << "after 0.75 s";
    for (std::size_t i = 2; i < moves.size(); ++i)
        EXPECT_NEAR(3, moves[i] - moves[i - 1], 1) << "every 0.05 s";
    // Starts in the middle of a countdown, so the reset to FLT_MAX is visible.
    TCursorRepeat repeat{0.1f};
    EXPECT_EQ(0, StepCursorRepeat(repeat, false, false, 1.0f / 60.0f));
    EXPECT_EQ(FLT_MAX, repeat.fDelay) << "released";
}

TEST(LeaderboardClipInfo, DatesAreReadAsSixtyFourBitSeconds)
{
    EXPECT_STREQ("1.1.1970", FormatResultDate(0).c_str());
    // The month comes first, without leading zeros: this is March 1, and the next is February 7.
    EXPECT_STREQ("3.1.2040", FormatResultDate(2214172800).c_str()) << "past the 32-bit signed end";
    EXPECT_STREQ("2.7.2106", FormatResultDate(4294967295LL).c_str());
}

} // namespace
