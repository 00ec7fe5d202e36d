/*
 * Holds the arithmetic of a board page: paging, settling the cursor, choosing the window to fetch
 * and timing key repeats. Ranks count from 1 and cursor rows from 0. A caller moves the cursor or
 * page first and then lets SettlePage bring both back onto the board, before the window test and
 * the window start are worked out from the result.
 */
#include "powder/GUI/LeaderboardPage.h"

#include "powder/App/LeaderboardReader.h"

#include <algorithm>
#include <cfloat>

namespace
{

constexpr float kFirstRepeat = 0.75f;
constexpr float kNextRepeat = 0.05f;
// The page sits this many ranks into the window the reader fetches.
constexpr int kWindowLead = 50;
// The player's row is the fifth of the first page when there is room above it.
constexpr int kRowsAbovePlayer = 4;

int LastPageTop(std::uint32_t dwTotal)
{
    // Twenty entries give 20 - 8 + 1 = 13, so the last page is full. Boards of up to eight
    // entries, the empty one included, give 1.
    return std::max(static_cast<int>(dwTotal) - BoardPageRows(dwTotal) + 1, 1);
}

} // namespace

int BoardPageRows(std::uint32_t dwTotal)
{
    return static_cast<int>(std::min<std::uint32_t>(dwTotal, kBoardPageRows));
}

void PageUp(TBoardPage& page, std::uint32_t dwTotal)
{
    const int nRows = BoardPageRows(dwTotal);
    if (page.nPageTop > nRows)
        page.nPageTop -= nRows;
    else if (page.nPageTop != 1)
        page.nPageTop = 1;
    else if (page.nCursorRow != 0)
        page.nCursorRow = 0;
    else
    {
        page.nCursorRow = std::max(nRows - 1, 0);
        page.nPageTop = LastPageTop(dwTotal);
    }
}

void PageDown(TBoardPage& page, std::uint32_t dwTotal)
{
    const int nRows = BoardPageRows(dwTotal);
    const int nLastTop = LastPageTop(dwTotal);
    if (page.nPageTop == nLastTop && page.nCursorRow == nRows - 1)
    {
        page.nCursorRow = 0;
        page.nPageTop = 1;
    }
    else if (page.nPageTop + nRows < static_cast<int>(dwTotal))
        page.nPageTop += nRows;
    else
    {
        page.nCursorRow = std::max(nRows - 1, 0);
        page.nPageTop = nLastTop;
    }
}

void SettlePage(TBoardPage& page, std::uint32_t dwTotal)
{
    if (page.nPageTop == kNoPage)
        return;
    const int nRows = BoardPageRows(dwTotal);
    const int nLastTop = LastPageTop(dwTotal);
    page.nPageTop = std::clamp(page.nPageTop, 1, nLastTop);
    if (page.nCursorRow < 0)
    {
        page.nCursorRow = 0;
        if (page.nPageTop > 1)
            --page.nPageTop;
        else
        {
            page.nCursorRow = std::max(nRows - 1, 0);
            page.nPageTop = nLastTop;
        }
    }
    else if (page.nCursorRow >= nRows)
    {
        page.nCursorRow = std::max(nRows - 1, 0);
        if (page.nPageTop < nLastTop)
            ++page.nPageTop;
        else
        {
            page.nCursorRow = 0;
            page.nPageTop = 1;
        }
    }
}

bool IsPageOutsideWindow(const TBoardPage& page, std::uint32_t dwTotal, std::uint32_t dwStart,
                         std::uint32_t dwEnd)
{
    if (page.nPageTop == kNoPage)
        return false;
    // Signed 64-bit values keep the comparison with the unsigned bounds exact. The end is
    // exclusive: top 93 with eight rows fits an end of 101.
    const std::int64_t nTop = page.nPageTop;
    return nTop < static_cast<std::int64_t>(dwStart) ||
           nTop + BoardPageRows(dwTotal) > static_cast<std::int64_t>(dwEnd);
}

int WindowStartForPage(const TBoardPage& page, std::uint32_t dwTotal)
{
    const int nEnd = page.nPageTop + BoardPageRows(dwTotal);
    // Top 200 with eight rows ends at 208, so the window starts at 158.
    return nEnd <= kWindowLead ? 1 : nEnd - kWindowLead;
}

TBoardPage FirstPageAround(int nRank)
{
    TBoardPage page;
    // Rank 10 gives top 6 and row 4; rank 3 gives top 1 and row 2.
    page.nPageTop = std::max(nRank - kRowsAbovePlayer, 1);
    page.nCursorRow = nRank - page.nPageTop;
    return page;
}

int FirstWindowStart(std::uint32_t dwFilter, int nMyRank)
{
    if (dwFilter == kReaderFilterMyScore && nMyRank > kWindowLead)
        return nMyRank - kWindowLead;
    return 1;
}

int StepCursorRepeat(TCursorRepeat& repeat, bool bPressed, bool bHeld, float fStep)
{
    int nMoves = 0;
    if (bPressed)
    {
        repeat.fDelay = kFirstRepeat;
        nMoves = 1;
    }
    if (!bHeld && !bPressed)
    {
        repeat.fDelay = FLT_MAX;
        return nMoves;
    }
    // The delay also runs in the step of the press. A key held without a seen press keeps FLT_MAX,
    // which subtracting a step does not lower, so it does not repeat.
    repeat.fDelay -= fStep;
    if (repeat.fDelay < 0.0f)
    {
        repeat.fDelay = kNextRepeat;
        ++nMoves;
    }
    return nMoves;
}
