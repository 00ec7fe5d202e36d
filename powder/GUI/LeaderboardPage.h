#pragma once

// The leaderboards screen's page over a board: which rank the page's first row shows and which row
// the cursor is on, and the rules that move them (rows, pages, wrapping at both ends, the window of
// 100 rows the reader must hold for the page, and where the first page lands). Plain values only, so
// the rules can be checked without a screen.

#include <cstdint>

inline constexpr int kBoardPageRows = 8;
inline constexpr int kNoPage = -1;

struct TBoardPage
{
    // 0 .. rows - 1; -1 or rows only while a move past the page's edge is settled.
    int nCursorRow = 0;
    // 1-based rank of the page's first row; kNoPage before the first results place it.
    int nPageTop = kNoPage;
};

// Rows on a page of a board with that many entries: at most eight.
int BoardPageRows(std::uint32_t dwTotal);

// The left trigger: a page up, else the first page, else the first row, else the last row of the
// last page.
void PageUp(TBoardPage& page, std::uint32_t dwTotal);
// The right trigger: a page down, else the last row of the last page, else the first row of the
// first page.
void PageDown(TBoardPage& page, std::uint32_t dwTotal);
// Keeps the page inside the board and settles a cursor moved one row past either edge: the page
// scrolls one rank, or wraps to the other end of the board.
void SettlePage(TBoardPage& page, std::uint32_t dwTotal);

// The page's ranks lie outside the reader's window [dwStart, dwEnd).
bool IsPageOutsideWindow(const TBoardPage& page, std::uint32_t dwTotal, std::uint32_t dwStart,
                         std::uint32_t dwEnd);
// The first rank of the window to fetch for the page: the page sits about 50 ranks into it.
int WindowStartForPage(const TBoardPage& page, std::uint32_t dwTotal);
// The first page around rank nRank: that rank on the fifth row when there is room above it.
TBoardPage FirstPageAround(int nRank);
// The first window of a filter: rank 1, or for the player's own place 50 ranks above the player.
int FirstWindowStart(std::uint32_t dwFilter, int nMyRank);

// The repeat of a held cursor key: a press moves at once and waits 0.75 s, then every 0.05 s one more
// move while held. Returns the moves of this step; the delay is FLT_MAX while nothing is held.
struct TCursorRepeat
{
    float fDelay;
};
int StepCursorRepeat(TCursorRepeat& repeat, bool bPressed, bool bHeld, float fStep);
